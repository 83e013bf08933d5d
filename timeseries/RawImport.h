#pragma once
// The raw-file import without a window: reads a device's text export with
// the import mask of a description, finds the caption row, checks the form,
// offers head, captions and data lines to a preview, and stores the readings
// of every data line in ST_11100.
//
//   TRawImport import;
//   int code = import.open(description, content);   // 0, 10, 11 or 12
//   ... show import.notices(), preview through dataFields(i) ...
//   if (import.canLoad()) import.load(progress);     // false: cancelled
//
// Result codes: 0 "set caption successful" (caption row found, first field of
// the first data line well formed), 10 no caption row, 11 the first field
// holds a character other than a digit, "-", ".", "/" or ":", 12 the import
// failed (the file, the mask, the delimiter or a unit); message() says why.
//
// The file is kept as its bytes with the start of each data line; a line is
// decoded and split when the preview or the load reads it, so the text is
// never held whole. Each line ends at its own end, whatever the others use:
// CR, LF, CR LF, or one of the pairs LF CR and CR CR LF.
//
// A load is one transaction: the readings an earlier load stored for the
// same (series, import id) are deleted, then the readings go in EXECUTE
// BLOCK batches (TReadingBatch). A bad cell, a database error or a cancel
// rolls all of it back, so the earlier readings stay. Writes that belong
// with the readings (a replaced raw file, the description naming it) join
// that transaction through setAlsoStore.
#include "timeseries/ImportMask.h"
#include "timeseries/ReadingValues.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TImpDescData;
namespace kelpo {
class WriteScope;
}

class TRawImport {
public:
    enum Result { Success = 0, NoCaption = 10, WrongFormat = 11, Failed = 12 };
    // Called after each data line; false cancels the load.
    using Progress = std::function<bool(int done, int total)>;
    // Runs inside the load's transaction once every reading is in, before
    // the commit, with the count and the import id the readings got. What it
    // throws rolls the whole load back.
    using AlsoStore = std::function<void(kelpo::WriteScope& scope, int count, const QString& importId)>;

    // Reads `content` with the description's mask (ST_11050_MAsk_XML),
    // delimiter, sampling date and date-prefix flag, and looks its units up.
    int open(const TImpDescData& description, const QByteArray& content);

    int result() const { return result_; }
    const QString& message() const { return message_; }
    // What the user is told on the way, in order ("end find Caption", a value
    // unit not found, columns beyond the mask's last value column).
    const QStringList& notices() const { return notices_; }

    // The preview: the file's lines above the caption row, the caption row
    // as shown (with the sampling date in front when the lines get it) and
    // as stored (its first caption "Date" then), and the data lines.
    QStringList head() const;
    const QStringList& previewCaptions() const { return previewCaptions_; }
    const QStringList& captions() const { return captions_; }
    int columnCount() const { return int(previewCaptions_.size()); }
    int dataLineCount() const { return dataCount_; }
    // The fields of data line i (0-based) as they are stored; a delimiter
    // that ends the line ends an empty last field. A CPC line that cannot be
    // converted raises EmyFilefehler.
    QStringList dataFields(int i) const;
    // The file's line number (1-based) of data line i.
    int fileLineOfData(int i) const { return firstData_ + i + 1; }

    // The mask's last value column; when it is smaller than the preview's
    // column count, the columns from it on (0-based) are marked and the load
    // is refused.
    int valueEnd() const { return valueEnd_; }
    bool valueEndTooSmall() const { return valueEnd_ < columnCount(); }
    bool canLoad() const { return result_ == Success && !valueEndTooSmall(); }

    // 0 DD.MM.YYYY, 1 MM.DD.YYYY; from the mask, changed by the user.
    int dateOrder() const { return dateOrder_; }
    void setDateOrder(int order) { dateOrder_ = order; }
    const TImportMask& mask() const { return mask_; }
    const QString& sampleDate() const { return strdt_; }
    // The sample as the user knows it: its name, else its id.
    const QString& sample() const { return sample_; }

    // Stores the readings; false when `progress` cancelled (nothing stored).
    // Needs a caption row (result 0 or 11; the dialog offers the load only
    // when canLoad()). Failures raise EmyImportError after the rollback,
    // naming line, column and text of a bad cell, and saying that the
    // readings stored before stay.
    bool load(const Progress& progress = {});
    void setAlsoStore(AlsoStore alsoStore) { alsoStore_ = std::move(alsoStore); }
    // The outcome of the last load that finished.
    bool loaded() const { return loaded_; }
    int loadCount() const { return loadCount_; }
    const QString& importId() const { return importId_; }
    // What the last finished load did, for the user.
    QString loadReport() const;

    // A CPC line (a day of the year in exponent notation, a separator, the
    // rest) as date TAB time TAB rest; `sampleDate` gives the year.
    static QString convertCpcLine(const QString& line, const QString& sampleDate);

private:
    // The bytes of the line that starts at `start`, and where the next begins.
    QByteArrayView lineAt(qsizetype start) const;
    qsizetype nextLine(qsizetype start) const;
    // The length of the line end at `at` (1 at the file's end).
    static qsizetype lineEndLength(QByteArrayView all, qsizetype at);
    QString lineText(qsizetype start) const;
    void checkLineLengths() const;
    void checkMask();
    bool findCaption(int& index, qsizetype& start, QString& line) const;
    bool endsData(const QString& line) const;
    // Empty, one character, or delimiters only once trimmed.
    bool holdsNoValues(const QString& line) const;
    void lookUpUnits();
    // The load without the words that say a failure stored nothing.
    bool store(const Progress& progress);
    // Data line i as it is split: trimmed, a CPC line converted, the sampling
    // date in front when the lines get it.
    QString dataLine(int i) const;
    QString delimiterName() const;
    // Which line the caption row is and what it holds, for the messages.
    QString captionSentence() const;
    // Where the mask looks for the caption row, when it finds none there.
    QString captionRule() const;
    QString wrongFormatMessage(int captionFields) const;
    QString optionCaption() const;

    kelpo::readings::RawBytes text_;
    // Where each data line starts in text_.bytes (files stay below 4 GiB).
    std::vector<quint32> dataStarts_;
    TImportMask mask_;
    QChar delimiter_;
    bool setDate_ = false;
    QString strdt_;
    QString mid_, sid_, imid_, maskCode_, sample_;
    bool claimed_ = false;

    int result_ = Failed;
    QString message_;
    QStringList notices_;
    int capLine_ = -1;
    QString captionText_;
    int firstData_ = 0;
    int dataCount_ = 0;
    // Lines with text after the line without values that ended the data.
    int unreadCount_ = 0;
    int unreadFirst_ = 0;
    int unreadLast_ = 0;
    QStringList previewCaptions_;
    QStringList captions_;
    int valueEnd_ = 0;
    int dateOrder_ = 0;
    QString sizeUnit_;
    QString valueUnit_;

    AlsoStore alsoStore_;
    bool loaded_ = false;
    int loadCount_ = 0;
    QString importId_;
    // The readings of the last load outside the sample's start and stop.
    qint64 outsideCount_ = 0;
    QString outsideStart_, outsideStop_;
};
