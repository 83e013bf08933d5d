#pragma once
// Files and pictures attached to a series and stored with their content
// (ST_2500): one attachment, and the service that lists, reads, saves,
// deletes and opens them. Every column but the content is held as text.
//
// Position codes (ST_2503_FILEPOSITION) and markers (ST_2504_MARKLOC):
// "M" files and "I" pictures of the series (marker "0"), "LB" pictures and
// "LG" files of a location (the location id), "SG" files of a sample (the
// sample id), "R" the raw-data file of a sample (marker "1").
//
// File ids: the first attachment of series m gets the digits of m followed by
// "0001", every further one the largest stored id of the series + 1; so every
// file id begins with its series' id, which the exchange relies on.
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kelpo {
class WriteScope;
}

class TFileListData;
using TFileList = std::vector<std::unique_ptr<TFileListData>>;

class TFileListData {
public:
    TFileListData();
    virtual ~TFileListData();
    TFileListData(const TFileListData&) = delete;
    TFileListData& operator=(const TFileListData&) = delete;

    QString mST_2501_MID;
    QString mST_2502_FILE_ID;        // empty for a file not yet saved
    QString mST_2503_FILEPOSITION;
    QString mST_2504_MARKLOC;
    QString mST_2505_STORELOC;       // read, never written
    QString mST_2508_SORTNO;
    QString mST_2510_SHORT_NAME;
    QString mST_2511_FILENAME;       // with extension, without folder
    QString mST_2512_EXT;            // with its point
    QString mST_2520_VERSION;        // read, never written
    QString mST_2530_VALID;          // "0" = valid
    QString mST_2540_SECRET;
    QString mST_2580_REMARKS;
    QBuffer mST_2590_BLOB;           // the content; always open

    // Empties every text, the ids included, and the content.
    void iniALL();

    // The attachments of the series at one place (narrowed to a marker when
    // LID is not empty), without content, sort numbers 1, 2, ... in read
    // order; no list after a database error.
    std::unique_ptr<TFileList> getFileList(const QString& MID, const QString& LID, const QString& bild_art) const;
    // The same for several places with one read: one list per entry of
    // `bild_arten`, in that order.
    std::unique_ptr<std::vector<TFileList>> getFileLists(const QString& MID, const QString& LID,
                                                         const QStringList& bild_arten) const;
    // A new stream with the content of that attachment, at its start; empty
    // when there is none. Database errors pass to the caller.
    std::unique_ptr<QBuffer> getFileBild(const QString& MID, const QString& FID, const QString& bild_art,
                                         const QString& CODE) const;
    // This attachment's content into its own stream, at its start. Database
    // errors pass to the caller.
    QBuffer* getFileData();
    // "N" after an insert (a new file id is stored in FileData), "A" after an
    // update of remark, short name and confidentiality, "" after a failure
    // (its text in `failure` where given, else in the database-error box).
    QString saveFileBild(TFileListData& FileData, QString* failure = nullptr) const;
    // Every column of this attachment's row, content included; without a row
    // the object is emptied. Database errors pass to the caller.
    void setFileFromDB();
    // With a file id that attachment of series MID; otherwise the series'
    // attachments, narrowed to positions containing FILEPOSITION (any case)
    // and to the marker LID where these are not empty.
    // A failure's text goes to `failure` where given.
    bool deleteFileBild(const QString& FID, const QString& MID, const QString& FILEPOSITION,
                        const QString& LID, QString* failure = nullptr) const;
    // Inside the caller's scope, no commit: FileData as a new attachment of
    // its series under the next free file id, which FileData then holds.
    // Errors propagate (fb::Error, kelpo::ValueError).
    static void insertNew(kelpo::WriteScope& scope, TFileListData& FileData);
    // Inside the caller's scope, no commit: the attachments of series MID at
    // exactly `position` with marker `mark` (a location's "LB" and "LG" by its
    // id, a sample's "SG" by its id). Errors propagate.
    static void deleteMarkedFiles(kelpo::WriteScope& scope, const QString& MID, const QString& position,
                                  const QString& mark);
    // Inside the caller's scope, no commit: the attachments of series MID
    // whose position contains `position` (any case). Errors propagate.
    static void deleteFilesAt(kelpo::WriteScope& scope, const QString& MID, const QString& position);
    // Inside the caller's scope, no commit: the one attachment of series MID
    // at exactly `position` with file id FID. Errors propagate.
    static void deleteFileAt(kelpo::WriteScope& scope, const QString& MID, const QString& position,
                             const QString& FID);

    // Writes `content` for opening into the series' private folder below the
    // user's temporary folder (named after the series id; made with mode 0700,
    // refused when it is not this user's with that mode), under the base name
    // of fileName only, as a new file 0600 renamed over that name. A name that
    // another attachment (another fileId) was written under while this
    // program runs gets a number: "name (2).ext". The path written, or "" with
    // the reason in `error`.
    static QString writeForOpening(const QString& mid, const QString& fileName, const QByteArray& content,
                                   const QString& fileId = QString(), QString* error = nullptr);
    // At the program's end: removes the files this run wrote for opening and
    // each series folder they leave empty. A file that cannot be removed
    // stays, and so does a folder holding anything else.
    static void removeWrittenForOpening();
    // Reads this stored attachment's content, writes it out and hands it to
    // the desktop's default handler (nothing is reported when none takes it).
    // The path written; "" without a file id, or after the error box that
    // says why nothing could be written.
    QString openFile();
};
