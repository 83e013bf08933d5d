/*
 * Keeps the attachments of a series in ST_2500 and writes them out as files for the desktop to
 * open. Methods without a WriteScope read through IBSQL1 on IBTransaction1 and write through
 * IBSQL2 on IBTransaction2; the statics that take a scope run inside the caller's transaction.
 * Lists come without content, which getFileData or setFileFromDB loads later into the object's own
 * stream. For opening, the content goes through a private folder into a file renamed into place,
 * and a process-wide map of written paths keeps equal names apart and drives the clean-up at the
 * end.
 */
#include "core/FileListData.h"

#include "core/SeriesClaim.h"

#include "core/RowValues.h"
#include "core/WriteScope.h"
#include "platform/DesktopServices.h"
#include "platform/Messenger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kelpo::SqlKind;

namespace {

// The columns in table order; setFileFromDB reads them by position.
QString TFileListData::*const kTexts[] = {
    &TFileListData::mST_2501_MID,
    &TFileListData::mST_2502_FILE_ID,
    &TFileListData::mST_2503_FILEPOSITION,
    &TFileListData::mST_2504_MARKLOC,
    &TFileListData::mST_2505_STORELOC,
    &TFileListData::mST_2508_SORTNO,
    &TFileListData::mST_2510_SHORT_NAME,
    &TFileListData::mST_2511_FILENAME,
    &TFileListData::mST_2512_EXT,
    &TFileListData::mST_2520_VERSION,
    &TFileListData::mST_2530_VALID,
    &TFileListData::mST_2540_SECRET,
    &TFileListData::mST_2580_REMARKS,
};
// Must name the same 13 columns in the same order as kTexts, since loading pairs entry i with
// result column i. setFileFromDB also counts on the positions: texts up to 12, the content
// appended as column 13. A new column therefore means changing both lists and those numbers.
const QString kTextColumns = QStringLiteral(
    "ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2505_STORELOC, "
    "ST_2508_SORTNO, ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2520_VERSION, "
    "ST_2530_VALID, ST_2540_SECRET, ST_2580_REMARKS");

// One series holds at most this many attachments: the file id is the series
// id followed by four digits.
constexpr qlonglong kIdsPerSeries = 10000;

// Replaces the whole content and leaves the stream open at its start. The close comes first
// because QBuffer ignores setData while it is open, which would leave the old bytes in place.
void setContent(QBuffer& stream, const QByteArray& bytes)
{
    stream.close();
    stream.setData(bytes);
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}

// A text column stores the text as it is, the empty text included.
QVariant textValue(const QString& s)
{
    // A null QString is turned into an empty one, so that a field never filled and a field emptied
    // by hand are stored alike.
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

// A numeric column: NULL for an empty text, else the number the text holds.
QVariant numberValue(const QString& s)
{
    return kelpo::quotedTextValue(s, SqlKind::Number);
}

// The folder <temp>/<mid>, made private to this user. An existing entry of
// that name must be our own real folder (not a link), else it is not used.
QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The series' folder below the temporary folder: made private when new; one
// that is a link, another user's or open to others is refused, since anyone
// who can write there could plant a pipe or a link under a file's name.
QString privateSeriesFolder(qlonglong mid, QString* error)
{
    // For series 12 and a temporary folder /tmp this gives /tmp/12. The caller passes the id as a
    // number, so the last part cannot contain a separator.
    const QString path = QDir::tempPath() + QLatin1Char('/') + QString::number(mid);
    const QByteArray native = QFile::encodeName(path);
    // Making the folder is tried straight away and EEXIST accepted, which leaves no gap between
    // asking whether it exists and creating it. Whatever was there already has to pass the checks
    // below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("The folder %1 cannot be made: %2").arg(path, systemError(errno));
        return QString();
    }
    struct stat info;
    // lstat looks at the entry itself, not at what a link points to, so a link to a real folder
    // fails the S_ISDIR test as well.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("%1 is not a folder.").arg(path);
        return QString();
    }
    if (info.st_uid != ::getuid()) {
        *error = QStringLiteral("The folder %1 belongs to another user.").arg(path);
        return QString();
    }
    // The mode has to be exactly 0700. A folder found with rwxr-xr-x is refused and reported as
    // 0755: the octal text "755" is padded to four digits.
    if ((info.st_mode & 0777) != 0700) {
        *error = QStringLiteral("The folder %1 is open to other users (mode %2, not 0700).")
                     .arg(path, QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
        return QString();
    }
    return path;
}

// Which attachment each written path holds, for as long as this program runs
// (its viewer may still have it open).
QHash<QString, QString>& writtenFor()
{
    // Maps each written path to the file id it holds. The one map is shared by writeForOpening,
    // which adds to it, and removeWrittenForOpening, which empties it.
    static QHash<QString, QString> owners;
    return owners;
}

// "name (n).ext" for the n-th attachment of a series with that name.
QString numberedName(const QString& name, int n)
{
    // The first attachment keeps its name unchanged; numbers start at 2.
    if (n <= 1)
        return name;
    // The number goes before the last point: "plan.pdf" with 2 becomes "plan (2).pdf", so the
    // desktop still sees the extension. With no point, or only a leading one as in ".notes", it
    // goes at the end: ".notes (2)".
    int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0)
        dot = int(name.size());
    return name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot);
}

// The last part of a stored name, whichever separator it was written with.
QString baseName(const QString& fileName)
{
    // "C:\docs\plan.pdf" and "docs/plan.pdf" both give "plan.pdf". What could not name a file
    // inside the folder gives an empty result: a text ending in a separator, "." and "..", or a
    // name with a null character, which would cut the path short in the system calls.
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QChar(0)))
        return QString();
    return name;
}

// Writes a new file beside `path` (never opening what lies under the name:
// a pipe there would block for ever) and renames it over the name.
bool writePrivateFile(const QString& path, const QByteArray& content, QString* error)
{
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    QByteArray temp;
    int fd = -1;
    // Only a random name that is already taken leads to another attempt, at most 100 in all. Other
    // errors, such as a full disk or missing rights, would not go away by repeating and end the
    // loop.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = QFile::encodeName(folder + QStringLiteral("/.open-")
                                 + QString::number(QRandomGenerator::global()->generate64(), 36));
        // O_EXCL makes the call fail when anything, a link included, already has this name, so the
        // descriptor belongs to a file made here.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = QStringLiteral("No file can be written into %1: %2").arg(folder, systemError(errno));
        return false;
    }
    // The umask can take bits away from the mode given to open, so the mode is set again on the
    // open file.
    bool ok = ::fchmod(fd, 0600) == 0;
    int err = ok ? 0 : errno;
    const char* data = content.constData();
    qsizetype left = content.size();
    // write may accept only part of the data: of 10 bytes with 4 taken, the next round starts at
    // the fifth with 6 left. An interrupted call is repeated. A return of 0 sets no errno and is
    // treated as EIO, which keeps the loop from running on without progress.
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            err = n < 0 ? errno : EIO;
        } else {
            data += n;
            left -= n;
        }
    }
    // Some file systems report a failed write only on closing, so the result counts. An earlier
    // error is kept, being the one that explains the failure.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Both names lie in the same folder, hence in one file system, where rename replaces the
    // target in a single step. A viewer that still has the previous file open goes on reading the
    // old content.
    if (ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        err = errno;
    }
    // After a failure only the temporary file is removed; a file that already stood under the
    // final name is left as it was.
    if (!ok) {
        ::unlink(temp.constData());
        *error = err == ENAMETOOLONG
                     ? QStringLiteral("The file name is too long for the file system: %1").arg(path)
                     : QStringLiteral("The file %1 cannot be written: %2").arg(path, systemError(err));
    }
    return ok;
}

// A new file row: every column, as stored whether it comes with the series'
// save or with a raw-data load.
const QString kInsertFile = QStringLiteral(
    "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, "
    "ST_2508_SORTNO, ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2540_SECRET, "
    "ST_2530_VALID, ST_2580_REMARKS, ST_2590_BLOB) VALUES (:MID, :FID, :POS, :MARK, :SORTNO, "
    ":SHORT, :NAME, :EXT, :SECRET, :VALID, :REM, :BLOB)");

// Fills every parameter of kInsertFile. The ids are passed separately because the caller may just
// have worked out the file id, and the values in f are not used for them. The content is taken
// whole, wherever the stream's read position stands.
void bindFileRow(fb::Statement& st, const TFileListData& f, qlonglong mid, qlonglong fid)
{
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("FID"), fid);
    st.setParam(QStringLiteral("POS"), textValue(kelpo::trimBlanks(f.mST_2503_FILEPOSITION)));
    st.setParam(QStringLiteral("MARK"), textValue(f.mST_2504_MARKLOC));
    st.setParam(QStringLiteral("SORTNO"), numberValue(f.mST_2508_SORTNO));
    st.setParam(QStringLiteral("SHORT"), textValue(f.mST_2510_SHORT_NAME));
    st.setParam(QStringLiteral("NAME"), textValue(f.mST_2511_FILENAME));
    st.setParam(QStringLiteral("EXT"), textValue(f.mST_2512_EXT));
    // A file row without a code would count as public without saying so:
    // one given none is stored as "not confidential", as the windows show it.
    const QString secret = f.mST_2540_SECRET.trimmed();
    st.setParam(QStringLiteral("SECRET"), numberValue(secret.isEmpty() ? QStringLiteral("0") : secret));
    st.setParam(QStringLiteral("VALID"), numberValue(f.mST_2530_VALID));
    st.setParam(QStringLiteral("REM"), textValue(f.mST_2580_REMARKS));
    st.setParam(QStringLiteral("BLOB"), QVariant(f.mST_2590_BLOB.data()));
}

} // namespace

TFileListData::TFileListData()
{
    // Opened here so that the stream can be read and written before anything is loaded; setContent
    // opens it again after each exchange.
    mST_2590_BLOB.open(QIODevice::ReadWrite);
}

TFileListData::~TFileListData() = default;

void TFileListData::iniALL()
{
    for (QString TFileListData::*f : kTexts)
        (this->*f).clear();
    setContent(mST_2590_BLOB, QByteArray());
}

// Asks getFileLists for a single place, so a successful result holds exactly one list and front()
// is valid. The list is moved out because its unique_ptr entries cannot be copied.
std::unique_ptr<TFileList> TFileListData::getFileList(const QString& MID, const QString& LID,
                                                      const QString& bild_art) const
{
    std::unique_ptr<std::vector<TFileList>> lists = getFileLists(MID, LID, {bild_art});
    if (!lists)
        return nullptr;
    return std::make_unique<TFileList>(std::move(lists->front()));
}

// Reads the rows of all places with one SELECT and deals them out by position. The result must
// line up with bild_arten by index, so each list exists from the start and a place without rows
// keeps an empty one.
std::unique_ptr<std::vector<TFileList>> TFileListData::getFileLists(const QString& MID, const QString& LID,
                                                                    const QStringList& bild_arten) const
{
    auto lists = std::make_unique<std::vector<TFileList>>(size_t(bild_arten.size()));
    // The engine compares texts without their trailing blanks.
    const auto bare = [](QString s) {
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    };
    QStringList places;
    for (const QString& p : bild_arten)
        places << bare(p);
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = kelpo::guardedDb(NDM->IBTransaction1, [&] {
        const qlonglong mid = kelpo::idValue(MID);
        QStringList params;
        // Each place gets its own numbered parameter: three places give ":POS0, :POS1, :POS2". The
        // values are bound below under the same numbers, so no position text enters the SQL.
        for (int i = 0; i < places.size(); ++i)
            params << QStringLiteral(":POS%1").arg(i);
        QString sql = QStringLiteral("SELECT %1 FROM ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION IN (%2)")
                          .arg(kTextColumns, params.join(QStringLiteral(", ")));
        if (!LID.isEmpty())
            sql += QStringLiteral(" AND ST_2504_MARKLOC = :LID");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), mid);
        for (int i = 0; i < places.size(); ++i)
            st.setParam(QStringLiteral("POS%1").arg(i), textValue(bild_arten[i]));
        if (!LID.isEmpty())
            st.setParam(QStringLiteral("LID"), LID);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto row = std::make_unique<TFileListData>();
            int i = 0;
            for (QString TFileListData::*f : kTexts)
                row.get()->*f = kelpo::loadedText(st, i++);
            // The stored position may carry trailing blanks that the entry in bild_arten lacks, or
            // the other way round. Both sides are stripped before comparing, so a row stored as "M
            // " still lands in the list for "M".
            const qsizetype at = places.indexOf(bare(row->mST_2503_FILEPOSITION));
            // A row the engine matched but this exact comparison does not is left out rather than
            // put into a wrong list.
            if (at < 0)
                return;
            TFileList& list = (*lists)[size_t(at)];
            // The number counts within the row's own list and replaces the stored sort number just
            // loaded: the first row of each place gets "1", whatever the table holds.
            row->mST_2508_SORTNO = QString::number(list.size() + 1);
            list.push_back(std::move(row));
        });
    });
    if (!ok)
        return nullptr;
    return lists;
}

std::unique_ptr<QBuffer> TFileListData::getFileBild(const QString& MID, const QString& FID,
                                                    const QString& bild_art, const QString& CODE) const
{
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    // The ids are converted before the try block: a text that is no number throws while no
    // statement has begun and there is nothing to roll back.
    const qlonglong mid = kelpo::idValue(MID);
    const qlonglong fid = kelpo::idValue(FID);
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QStringLiteral("SELECT ST_2590_BLOB FROM ST_2500 WHERE ST_2501_MID = :MID "
                                       "AND ST_2502_FILE_ID = :FID AND ST_2503_FILEPOSITION = :POS "
                                       "AND ST_2504_MARKLOC = :CODE"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("FID"), fid);
        // Position and marker have to match as well as the file id. An id that exists at another
        // place therefore gives the empty stream, the same as an id that does not exist.
        st.setParam(QStringLiteral("POS"), textValue(kelpo::trimBlanks(bild_art)));
        st.setParam(QStringLiteral("CODE"), textValue(kelpo::trimBlanks(CODE)));
        st.execute();
        if (st.fetch())
            setContent(*stream, st.value(0).toByteArray());
        TNDM::finish(st);
    } catch (...) {
        // The rollback ends the read transaction that begin and finish would otherwise have
        // closed, then the original error goes on to the caller.
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        throw;
    }
    return stream;
}

// The returned pointer is to this object's own member: the caller must not delete it, and it is
// valid only as long as the object lives. A missing row empties the stream, so old content does
// not remain.
QBuffer* TFileListData::getFileData()
{
    const qlonglong mid = kelpo::idValue(mST_2501_MID);
    const qlonglong fid = kelpo::idValue(mST_2502_FILE_ID);
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QStringLiteral("SELECT ST_2590_BLOB FROM ST_2500 WHERE ST_2501_MID = :MID "
                                       "AND ST_2502_FILE_ID = :FID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("FID"), fid);
        st.execute();
        setContent(mST_2590_BLOB, st.fetch() ? st.value(0).toByteArray() : QByteArray());
        TNDM::finish(st);
    } catch (...) {
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        throw;
    }
    return &mST_2590_BLOB;
}

// Works in two steps: IBTransaction1 settles the file id and whether its row exists, then
// IBTransaction2 updates or inserts. The state can change between the two, which is why the UPDATE
// checks how many rows it reached.
QString TFileListData::saveFileBild(TFileListData& FileData, QString* failure) const
{
    bool isNew = false;
    qlonglong mid = 0;
    qlonglong fid = 0;

    // Which id, and whether the row is stored: in the read transaction.
    if (!kelpo::guardedDb(NDM->IBTransaction1, [&] {
            mid = kelpo::idValue(FileData.mST_2501_MID);
            fb::Statement& st = NDM->IBSQL1;
            if (FileData.mST_2502_FILE_ID.isEmpty()) {
                TNDM::begin(st, QStringLiteral("SELECT MAX(ST_2502_FILE_ID) FROM ST_2500 WHERE ST_2501_MID = :MID"));
                st.setParam(QStringLiteral("MID"), mid);
                st.execute();
                // MAX over no rows still returns one row, holding NULL; that counts as 0 and leads
                // to the first id of the series.
                const qlonglong largest = st.fetch() && !st.isNull(0) ? st.value(0).toLongLong() : 0;
                TNDM::finish(st);
                // Series 12 starts at 120001; with 120007 as the largest id the next is 120008.
                // The limit below is 13 * 10000 = 130000, so 129999 is the last id that can be
                // given.
                fid = largest > 0 ? largest + 1 : (QString::number(mid) + QStringLiteral("0001")).toLongLong();
                // The 10,000th attachment would take the first id of the next series.
                if (mid >= 0 && fid >= (mid + 1) * kIdsPerSeries)
                    throw kelpo::ValueError(
                        QStringLiteral("The series %1 has no file id left: it holds %2 attachments at most.")
                            .arg(mid)
                            .arg(kIdsPerSeries - 1));
                FileData.mST_2502_FILE_ID = QString::number(fid);
                isNew = true;
            } else {
                fid = kelpo::idValue(FileData.mST_2502_FILE_ID);
                TNDM::begin(st, QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500 "
                                               "WHERE ST_2501_MID = :MID AND ST_2502_FILE_ID = :FID"));
                st.setParam(QStringLiteral("MID"), mid);
                st.setParam(QStringLiteral("FID"), fid);
                st.execute();
                // An id without a row is not an error: the attachment is then inserted under the
                // id it already has.
                isNew = !st.fetch();
                TNDM::finish(st);
            }
        }, failure))
        return QString();

    QString result;
    const bool ok = kelpo::guardedDb(NDM->IBTransaction2, [&] {
        const QVariant secret = numberValue(FileData.mST_2540_SECRET);
        fb::Statement& st = NDM->IBSQL2;
        // Begun without a text because the statement is chosen below; when the UPDATE reaches no
        // row, the INSERT follows on the same statement in the same transaction.
        TNDM::begin(st, QString());
        if (!isNew) {
            // A stored file keeps its content and names: only these three change.
            st.setSql(QStringLiteral("UPDATE ST_2500 SET ST_2580_REMARKS = :REM, ST_2510_SHORT_NAME = :SHORT, "
                                     "ST_2540_SECRET = :SECRET WHERE ST_2501_MID = :MID AND ST_2502_FILE_ID = :FID"));
            st.setParam(QStringLiteral("REM"), textValue(FileData.mST_2580_REMARKS));
            st.setParam(QStringLiteral("SHORT"), textValue(FileData.mST_2510_SHORT_NAME));
            st.setParam(QStringLiteral("SECRET"), secret);
            st.setParam(QStringLiteral("MID"), mid);
            st.setParam(QStringLiteral("FID"), fid);
            st.execute();
            result = QStringLiteral("A");
            // Deleted meanwhile: stored again as a new row rather than lost.
            isNew = st.rowsAffected() == 0;
            kelpo::SeriesClaim::noteChange(st);
        }
        // Reached for a file known to be new and for one whose UPDATE found nothing; in the second
        // case "N" replaces the "A" set above.
        if (isNew) {
            st.setSql(kInsertFile);
            bindFileRow(st, FileData, mid, fid);
            st.execute();
            kelpo::SeriesClaim::noteChange(st);
            result = QStringLiteral("N");
        }
        TNDM::finish(st);
    }, failure);
    // The result was set before finish() ran, so it counts only when the whole guarded block
    // succeeded.
    return ok ? result : QString();
}

// Follows the id rule of saveFileBild but does reading and writing in the caller's scope. An id
// already in FileData is ignored. The new one is stored there only after the INSERT, so an error
// leaves FileData unchanged.
void TFileListData::insertNew(kelpo::WriteScope& scope, TFileListData& FileData)
{
    const qlonglong mid = kelpo::idValue(FileData.mST_2501_MID);
    fb::Statement& last =
        scope.statement(QStringLiteral("SELECT MAX(ST_2502_FILE_ID) FROM ST_2500 WHERE ST_2501_MID = :MID"));
    last.setParam(QStringLiteral("MID"), mid);
    last.execute();
    const qlonglong largest = last.fetch() && !last.isNull(0) ? last.value(0).toLongLong() : 0;
    last.close();
    const qlonglong fid = largest > 0 ? largest + 1 : (QString::number(mid) + QStringLiteral("0001")).toLongLong();
    // For series 12 a largest id of 129999 would lead to 130000, which no longer begins with 12.
    if (mid >= 0 && fid >= (mid + 1) * kIdsPerSeries)
        throw kelpo::ValueError(QStringLiteral("The series %1 has no file id left: it holds %2 attachments at most.")
                                    .arg(mid)
                                    .arg(kIdsPerSeries - 1));
    fb::Statement& st = scope.statement(kInsertFile);
    bindFileRow(st, FileData, mid, fid);
    st.execute();
    kelpo::SeriesClaim::noteChange(st);
    FileData.mST_2502_FILE_ID = QString::number(fid);
}

// The two ids must be set beforehand, as they are the key of the read. A missing row clears them
// too, so a caller that needs them afterwards has to keep its own copy.
void TFileListData::setFileFromDB()
{
    const qlonglong mid = kelpo::idValue(mST_2501_MID);
    const qlonglong fid = kelpo::idValue(mST_2502_FILE_ID);
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QStringLiteral("SELECT %1, ST_2590_BLOB FROM ST_2500 "
                                       "WHERE ST_2501_MID = :MID AND ST_2502_FILE_ID = :FID")
                            .arg(kTextColumns));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("FID"), fid);
        st.execute();
        if (st.fetch()) {
            // Columns 0 and 1 are the ids used for the search and stay as the caller wrote them; 2
            // to 12 are the remaining texts.
            for (int i = 2; i <= 12; ++i)
                this->*kTexts[i] = kelpo::loadedText(st, i);
            setContent(mST_2590_BLOB, st.value(13).toByteArray());
        } else {
            iniALL();
        }
        TNDM::finish(st);
    } catch (...) {
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        throw;
    }
}

// A file id decides alone: FILEPOSITION and LID are then not looked at. Without one, each empty
// argument drops its condition, so with all three empty every attachment of the series is deleted.
// Finding nothing to delete still counts as success.
bool TFileListData::deleteFileBild(const QString& FID, const QString& MID, const QString& FILEPOSITION,
                                   const QString& LID, QString* failure) const
{
    return kelpo::guardedDb(NDM->IBTransaction2, [&] {
        fb::Statement& st = NDM->IBSQL2;
        const qlonglong mid = kelpo::idValue(MID);
        if (!FID.isEmpty()) {
            const qlonglong fid = kelpo::idValue(FID);
            TNDM::begin(st, QStringLiteral("DELETE FROM ST_2500 WHERE ST_2501_MID = :MID AND ST_2502_FILE_ID = :FID"));
            st.setParam(QStringLiteral("MID"), mid);
            st.setParam(QStringLiteral("FID"), fid);
        } else {
            QString sql = QStringLiteral("DELETE FROM ST_2500 WHERE ST_2501_MID = :MID");
            // CONTAINING looks for a part of the text: "L" reaches both "LB" and "LG", and "G"
            // would reach "LG" and "SG".
            if (!FILEPOSITION.isEmpty())
                sql += QStringLiteral(" AND ST_2503_FILEPOSITION CONTAINING :POS");
            if (!LID.isEmpty())
                sql += QStringLiteral(" AND ST_2504_MARKLOC = :LID");
            TNDM::begin(st, sql);
            st.setParam(QStringLiteral("MID"), mid);
            // The conditions here must repeat those that built the text, since a parameter may be
            // set only where the SQL has its marker.
            if (!FILEPOSITION.isEmpty())
                st.setParam(QStringLiteral("POS"), FILEPOSITION);
            if (!LID.isEmpty())
                st.setParam(QStringLiteral("LID"), LID);
        }
        st.execute();
        kelpo::SeriesClaim::noteChange(st);
        TNDM::finish(st);
    }, failure);
}

// Compares the position with "=", unlike deleteFilesAt: "LB" leaves the location's "LG" files
// alone, so a caller that wants both gone calls it once for each.
void TFileListData::deleteMarkedFiles(kelpo::WriteScope& scope, const QString& MID, const QString& position,
                                      const QString& mark)
{
    const qlonglong mid = kelpo::idValue(MID);
    fb::Statement& st = scope.statement(QStringLiteral(
        "DELETE FROM ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION = :POS AND ST_2504_MARKLOC = :MARK"));
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("POS"), position);
    st.setParam(QStringLiteral("MARK"), mark.trimmed());
    st.execute();
    kelpo::SeriesClaim::noteChange(st);
}

// The position is matched as a part of the stored one and no marker is asked for, so this takes
// the files of all locations or samples of the series at once. A short code reaches further than
// it seems: "M" matches each position with an m in it.
void TFileListData::deleteFilesAt(kelpo::WriteScope& scope, const QString& MID, const QString& position)
{
    const qlonglong mid = kelpo::idValue(MID);
    fb::Statement& st = scope.statement(
        QStringLiteral("DELETE FROM ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION CONTAINING :POS"));
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("POS"), position);
    st.execute();
    kelpo::SeriesClaim::noteChange(st);
}

// The position acts as a second condition beside the id: a file stored at another place is not
// deleted, and no error tells the caller so.
void TFileListData::deleteFileAt(kelpo::WriteScope& scope, const QString& MID, const QString& position,
                                 const QString& FID)
{
    fb::Statement& st = scope.statement(QStringLiteral(
        "DELETE FROM ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION = :POS AND ST_2502_FILE_ID = :FID"));
    st.setParam(QStringLiteral("MID"), kelpo::idValue(MID));
    st.setParam(QStringLiteral("POS"), position);
    st.setParam(QStringLiteral("FID"), kelpo::idValue(FID));
    st.execute();
    kelpo::SeriesClaim::noteChange(st);
}

QString TFileListData::writeForOpening(const QString& mid, const QString& fileName, const QByteArray& content,
                                       const QString& fileId, QString* error)
{
    QString ignored;
    // Gives the code below a target for its messages, so the helpers can write through the pointer
    // without testing it.
    if (!error)
        error = &ignored;
    error->clear();
    const QString name = baseName(fileName);
    if (name.isEmpty()) {
        *error = QStringLiteral("The attachment has no usable file name: %1").arg(fileName);
        return QString();
    }
    qlonglong series = 0;
    try {
        series = kelpo::idValue(mid);
    } catch (const kelpo::ValueError&) {
        *error = QStringLiteral("The series id is not a number: %1").arg(mid);
        return QString();
    }
    const QString folder = privateSeriesFolder(series, error);
    if (folder.isEmpty())
        return QString();
    // The limit counts bytes of the encoded name, not characters; in UTF-8 an "ä" takes two.
    // pathconf returns -1 when there is no fixed limit or it cannot tell, and the check is then
    // skipped.
    const long nameMax = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // A name that another attachment of this run holds gets a number.
    QHash<QString, QString>& owners = writtenFor();
    // Say 120001 and 120002 are both "plan.pdf". The first gets that name; the second finds it
    // owned by 120001 and takes "plan (2).pdf". Opened again, each comes back to its own path and
    // rewrites it. Calls without a fileId share the empty id and so replace one another's file of
    // the same name.
    for (int n = 1;; ++n) {
        const QString candidate = numberedName(name, n);
        // Checked in each round because the number lengthens the name: one that just fits as it is
        // can be too long with " (2)" added.
        if (nameMax > 0 && QFile::encodeName(candidate).size() > nameMax) {
            *error = QStringLiteral("The file name is too long for the file system: %1").arg(candidate);
            return QString();
        }
        const QString path = folder + QLatin1Char('/') + candidate;
        const auto owner = owners.constFind(path);
        if (owner != owners.cend() && *owner != fileId)
            continue;
        if (!writePrivateFile(path, content, error))
            return QString();
        // Entered only after the file was written, so the clean-up at the end touches no path this
        // run did not produce.
        owners.insert(path, fileId);
        return path;
    }
}

void TFileListData::removeWrittenForOpening()
{
    QHash<QString, QString>& owners = writtenFor();
    QSet<QString> folders;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        QFile::remove(it.key());
        // Folders are collected in a set, since several files may share one, and are removed only
        // after all files are gone.
        folders.insert(QFileInfo(it.key()).absolutePath());
    }
    // With the map empty, a second call finds nothing to do.
    owners.clear();
    // rmdir removes a folder only when it is empty.
    for (const QString& folder : folders)
        ::rmdir(QFile::encodeName(folder).constData());
}

// Loads the content anew from the database before writing it, so the file shows what is stored,
// not what the stream held before. A database error in getFileData passes to the caller; only a
// failure to write the file ends in the error box.
QString TFileListData::openFile()
{
    if (mST_2502_FILE_ID.isEmpty())
        return QString();
    QString error;
    const QString path = writeForOpening(mST_2501_MID, mST_2511_FILENAME, getFileData()->data(), mST_2502_FILE_ID,
                                         &error);
    if (path.isEmpty()) {
        kelpo::Messenger::instance().error(error);
        return path;
    }
    kelpo::openDocument(path);
    return path;
}
