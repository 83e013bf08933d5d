/*
 * Runs TFileListData against a test database and a temporary directory. Tests mostly store rows in
 * ST_2500 through save() or saveFileBild(), then call the list, read, delete or open methods and
 * compare the result with a direct SQL query or with what lies on disk. Two process-wide settings
 * are swapped for the length of a test: TMPDIR, which decides where files for opening are written,
 * and the open-document handler, which here only records the path. Refusals are checked twice, by
 * the returned value and by the messages collected in msgs.
 */
#include "core/FileListData.h"

#include "core/NDM.h"
#include "platform/DesktopServices.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/ProgramWriteGuard.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileListDataTest : public testsupport::NdmDbTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it prepares the database and the message recorder that
        // the tests rely on.
        NdmDbTest::SetUp();
        // The old value has to be read before the next line overwrites it, as TearDown puts it
        // back.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // Returning true reports a successful opening, so no real viewer starts during a test. The
        // call hands back the handler that was installed before, which is kept for TearDown.
        previousHandler = kelpo::setOpenDocumentHandler([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    // Undoes SetUp in reverse order. The recording handler captures this fixture, so it must be
    // gone before the fixture is destroyed.
    void TearDown() override
    {
        kelpo::setOpenDocumentHandler(previousHandler);
        qputenv("TMPDIR", oldTmp);
        NdmDbTest::TearDown();
    }

    // A new attachment as the entry window fills it before the save.
    static std::unique_ptr<TFileListData> attachment(const QString& mid, const QString& position,
                                                     const QString& marker, const QByteArray& content,
                                                     const QString& name = QStringLiteral("report.pdf"))
    {
        auto f = std::make_unique<TFileListData>();
        // The file id is deliberately left unset here: saveFileBild() assigns it, and tests read
        // it from the object afterwards.
        f->mST_2501_MID = mid;
        f->mST_2503_FILEPOSITION = position;
        f->mST_2504_MARKLOC = marker;
        f->mST_2508_SORTNO = QStringLiteral("1");
        f->mST_2511_FILENAME = name;
        f->mST_2512_EXT = QStringLiteral(".pdf");
        f->mST_2510_SHORT_NAME = QStringLiteral("report");
        f->mST_2530_VALID = QStringLiteral("0");
        f->mST_2540_SECRET = QStringLiteral("10");
        f->mST_2590_BLOB.write(content);
        return f;
    }

    // Stores one attachment and returns the id it was given. The defaults describe a file at place
    // M with marker 0, so a test names only what matters to it.
    QString save(const QString& mid, const QString& position = QStringLiteral("M"),
                 const QString& marker = QStringLiteral("0"), const QByteArray& content = "data")
    {
        auto f = attachment(mid, position, marker, content);
        // "N" is the answer for a newly inserted row, "A" the one for an update. EXPECT is needed
        // here because the ASSERT macros return without a value and do not compile in a function
        // that returns one.
        EXPECT_EQ(service.saveFileBild(*f), "N");
        return f->mST_2502_FILE_ID;
    }

    QStringList fileIds(const QString& mid)
    {
        // The series id is put into the statement unquoted, so callers must pass a plain number.
        return rows(QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = %1 ORDER BY 1").arg(mid));
    }

    // Removes itself with its contents when the fixture is destroyed, so files written out for
    // opening do not outlive the test.
    QTemporaryDir tmp;
    QByteArray oldTmp;
    kelpo::OpenDocumentHandler previousHandler;
    QStringList opened;
    // The object on which the calls taking ids as arguments are made; the attachment to be stored
    // is passed separately.
    TFileListData service;
};

TEST_F(FileListDataTest, FileIdsStayInsideTheirSeries)
{
    // A file id is the series id followed by a four-digit counter, so series 2024001 begins at
    // 20240010001. The save into 2024002 shows that the counter runs per series.
    EXPECT_EQ(save("2024001"), "20240010001");
    EXPECT_EQ(save("2024001"), "20240010002");
    EXPECT_EQ(save("2024001"), "20240010003");
    EXPECT_EQ(save("2024002"), "20240020001");

    // Deleting the newest lets the next one take its id again.
    ASSERT_TRUE(service.deleteFileBild("20240010003", "2024001", "", ""));
    EXPECT_EQ(save("2024001"), "20240010003");
    // With every attachment gone the series starts at 0001 again.
    ASSERT_TRUE(service.deleteFileBild("", "2024001", "", ""));
    EXPECT_EQ(save("2024001"), "20240010001");
    EXPECT_TRUE(msgs.shown.isEmpty());

    // The 10,000th attachment would take the next series' first id: refused.
    NDM->IBDb1.executeImmediate("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID) VALUES (2024001, 20240019999)");
    auto f = attachment("2024001", "M", "0", "x");
    EXPECT_EQ(service.saveFileBild(*f), "");
    // This refusal comes before an id is given to the object, unlike a save that fails while
    // inserting, which leaves the new id in it.
    EXPECT_EQ(f->mST_2502_FILE_ID, "");
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith("database-error: \r\r"));
    EXPECT_EQ(fileIds("2024001"), (QStringList{"20240010001", "20240019999"}));
}

TEST_F(FileListDataTest, StoredFileUpdatesOnlyRemarkShortNameAndSecrecy)
{
    auto f = attachment("300", "LB", "2", "original", "photo.jpg");
    // The blanks around the place are dropped on saving; the row read back below holds "LB".
    f->mST_2503_FILEPOSITION = " LB ";
    f->mST_2580_REMARKS = "first";
    ASSERT_EQ(service.saveFileBild(*f), "N");
    EXPECT_EQ(f->mST_2502_FILE_ID, "3000001");

    // Another content and other names in the object change nothing of them.
    f->mST_2590_BLOB.buffer() = "other content";
    f->mST_2511_FILENAME = "other.png";
    f->mST_2503_FILEPOSITION = "SG";
    f->mST_2508_SORTNO = "9";
    // The apostrophe would break a statement built by pasting text, and the two trailing blanks
    // must survive, as remarks are not trimmed.
    f->mST_2580_REMARKS = "it's changed  ";
    // Two empty texts with different results: the short name is stored as an empty string, while
    // the empty secrecy value becomes NULL.
    f->mST_2510_SHORT_NAME = "";
    f->mST_2540_SECRET = "";
    ASSERT_EQ(service.saveFileBild(*f), "A");
    EXPECT_EQ(rows("SELECT ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2508_SORTNO, ST_2510_SHORT_NAME, "
                   "ST_2511_FILENAME, ST_2530_VALID, ST_2540_SECRET, ST_2580_REMARKS, ST_2505_STORELOC FROM ST_2500"),
              QStringList{"LB|2|1||photo.jpg|0|<null>|it's changed  |<null>"});

    // A fresh object with just the two ids proves that the content comes from the database and not
    // from the object that was saved.
    TFileListData back;
    back.mST_2501_MID = "300";
    back.mST_2502_FILE_ID = "3000001";
    EXPECT_EQ(back.getFileData()->readAll(), QByteArray("original"));

    // A file id whose row is gone is stored again as new.
    ASSERT_TRUE(service.deleteFileBild("3000001", "300", "", ""));
    // The series is empty after the delete, so the insert gives 3000001 again. An insert writes
    // the whole object, which is why the place is now SG although the update before ignored it.
    EXPECT_EQ(service.saveFileBild(*f), "N");
    EXPECT_EQ(rows("SELECT ST_2502_FILE_ID, ST_2503_FILEPOSITION FROM ST_2500"), QStringList{"3000001|SG"});
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(FileListDataTest, FailedSaveStoresNothingAndKeepsTheNewId)
{
    auto f = attachment("310", "M", "0", "x");
    f->mST_2510_SHORT_NAME = QString(256, QLatin1Char('s'));   // too long for its column
    EXPECT_EQ(service.saveFileBild(*f), "");
    // The id is assigned before the insert is tried and is not taken back on failure, so a filled
    // id alone does not prove that a row exists.
    EXPECT_EQ(f->mST_2502_FILE_ID, "3100001");
    EXPECT_TRUE(fileIds("310").isEmpty());

    // A second object with another bad field: it fails on its own account and shows its own
    // message, which makes two.
    auto g = attachment("310", "M", "0", "x");
    g->mST_2530_VALID = "valid";
    EXPECT_EQ(service.saveFileBild(*g), "");
    EXPECT_TRUE(fileIds("310").isEmpty());
    EXPECT_EQ(msgs.shown.size(), 2);
}

TEST_F(FileListDataTest, ListsReadsAndReloads)
{
    // The ids become 4000001 to 4000004 in this order, and 4010001 for the other series. LG with
    // marker 1 therefore means 4000001 and 4000003.
    save("400", "LG", "1", "a");
    save("400", "LG", "2", "b");
    save("400", "LG", "1", "c");
    save("400", "LB", "1", "d");
    save("401", "LG", "1", "e");

    auto list = service.getFileList("400", "1", "LG");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        const TFileListData& f = *(*list)[i];
        ids << f.mST_2502_FILE_ID;
        EXPECT_EQ(f.mST_2508_SORTNO, QString::number(i + 1));   // running number, not the stored 1
        EXPECT_EQ(f.mST_2511_FILENAME, "report.pdf");
        EXPECT_TRUE(f.mST_2590_BLOB.data().isEmpty());          // lists read no content
    }
    // The running numbers were checked in list order; the ids are sorted first because the query
    // promises no order for them.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"4000001", "4000003"}));
    // An empty marker does not restrict the list, so the LG file with marker 2 joins the other
    // two.
    list = service.getFileList("400", "", "LG");
    EXPECT_EQ(list->size(), 3u);
    // A series id that is no number gives a null list and one message, which differs from a valid
    // list without entries.
    EXPECT_FALSE(service.getFileList("x", "", "LG"));
    EXPECT_EQ(msgs.shown.size(), 1);

    // Blanks around the series, place and marker are ignored when reading.
    EXPECT_EQ(service.getFileBild(" 400 ", "4000002", "LG ", " 2")->readAll(), QByteArray("b"));
    // The id exists but its place is LG. A mismatch yields a device without content rather than a
    // null pointer, so callers can read from it directly.
    EXPECT_TRUE(service.getFileBild("400", "4000002", "LB", "2")->readAll().isEmpty());

    // Loading needs the two ids only; the other fields and the content are filled from the row.
    TFileListData f;
    f.mST_2501_MID = "400";
    f.mST_2502_FILE_ID = "4000004";
    f.setFileFromDB();
    EXPECT_EQ(f.mST_2503_FILEPOSITION, "LB");
    EXPECT_EQ(f.mST_2508_SORTNO, "1");
    EXPECT_EQ(f.mST_2540_SECRET, "10");
    EXPECT_EQ(f.mST_2590_BLOB.readAll(), QByteArray("d"));

    // Not stored: the object is emptied, ids included.
    f.mST_2502_FILE_ID = "4009999";
    f.setFileFromDB();
    EXPECT_EQ(f.mST_2501_MID, "");
    EXPECT_EQ(f.mST_2502_FILE_ID, "");
    EXPECT_EQ(f.mST_2503_FILEPOSITION, "");
    EXPECT_TRUE(f.mST_2590_BLOB.data().isEmpty());
}

// Several places read together: each list holds its place's files only,
// with its own running numbers, as a read per place gives.
TEST_F(FileListDataTest, SeveralPlacesReadTogetherSplitByPlace)
{
    // Places are saved in mixed order so that the ids of one place do not follow one another. The
    // LG file with marker 2 and the file of series 401 belong to none of the expected lists.
    const QString m1 = save("400", "M", "0");
    const QString i1 = save("400", "I", "0");
    const QString m2 = save("400", "M", "0");
    const QString b1 = save("400", "LB", "1");
    const QString g1 = save("400", "LG", "1");
    save("400", "LG", "2");
    const QString i2 = save("400", "I", "0");
    save("401", "M", "0");
    // The engine matches a place stored with trailing blanks.
    testsupport::supportExecute(
        QStringLiteral("UPDATE ST_2500 SET ST_2503_FILEPOSITION = 'I  ' WHERE ST_2502_FILE_ID = %1").arg(i2));

    const struct {
        const char* marker;
        QStringList places;
        std::vector<QStringList> ids;
    } cases[] = {
        {"", {"M", "I"}, {{m1, m2}, {i1, i2}}},
        {"", {"I", "M"}, {{i1, i2}, {m1, m2}}},
        {"1", {"LB", "LG"}, {{b1}, {g1}}},
        {"", {"LB", "SG"}, {{b1}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places.join(',').toStdString() + " marker " + c.marker);
        auto lists = service.getFileLists("400", QLatin1String(c.marker), c.places);
        ASSERT_TRUE(lists);
        // Must stop the test on a mismatch, since the loop below indexes the lists by the expected
        // count.
        ASSERT_EQ(lists->size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            QStringList ids;
            for (const auto& f : (*lists)[i]) {
                ids << f->mST_2502_FILE_ID;
                // The size after appending is the expected running number, so numbering has to
                // begin at 1 again in each place.
                EXPECT_EQ(f->mST_2508_SORTNO, QString::number(ids.size()));
            }
            ids.sort();   // the engine gives no order
            EXPECT_EQ(ids, c.ids[i]);
        }
    }
    EXPECT_FALSE(service.getFileLists("x", "", {"M", "I"}));
    EXPECT_EQ(msgs.shown.size(), 1);
}

TEST_F(FileListDataTest, DeleteByEachScope)
{
    // Six files in series 500 and one in 501. The arguments of deleteFileBild() are file id,
    // series, place and marker, and an empty one sets no restriction.
    const QString m1 = save("500", "M", "0");
    save("500", "LB", "1");
    save("500", "LG", "1");
    save("500", "LG", "2");
    save("500", "SG", "1");
    save("500", "R", "1");
    save("501", "LG", "1");

    // Place and marker together hit one file and leave five of six.
    ASSERT_TRUE(service.deleteFileBild("", "500", "LG", "2"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_2500 WHERE ST_2501_MID = 500"), QStringList{"5"});
    // "L" (any case) covers both location places of the series.
    ASSERT_TRUE(service.deleteFileBild("", "500", "l", ""));
    EXPECT_EQ(rows("SELECT ST_2503_FILEPOSITION FROM ST_2500 WHERE ST_2501_MID = 500 ORDER BY 1"),
              (QStringList{"M", "R", "SG"}));
    // A marker without a place reaches across places: R and SG go, while the M file stays because
    // its marker is 0.
    ASSERT_TRUE(service.deleteFileBild("", "500", "", "1"));
    EXPECT_EQ(rows("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = 500"), QStringList{m1});
    // A file id deletes only within the series named with it.
    ASSERT_TRUE(service.deleteFileBild(m1, "501", "LG", "1"));
    EXPECT_EQ(fileIds("500"), QStringList{m1});
    ASSERT_TRUE(service.deleteFileBild(m1, "500", "", ""));
    EXPECT_TRUE(fileIds("500").isEmpty());
    EXPECT_EQ(fileIds("501"), QStringList{"5010001"});

    EXPECT_FALSE(service.deleteFileBild("", "", "", ""));
    // A blank file id is refused and not read as "no file id", which would have deleted the whole
    // of series 501.
    EXPECT_FALSE(service.deleteFileBild(" ", "501", "", ""));
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(fileIds("501"), QStringList{"5010001"});
}

TEST_F(FileListDataTest, OpenWritesIntoAPrivateFolderUnderTheBaseName)
{
    // The stored name climbs out of the folder with slashes, the name in the opening object below
    // with backslashes. Both kinds of separator must be cut off, leaving "x".
    auto f = attachment("600", "M", "0", "secret bytes", "../../x");
    ASSERT_EQ(service.saveFileBild(*f), "N");

    TFileListData open;
    open.mST_2501_MID = "600";
    open.mST_2502_FILE_ID = f->mST_2502_FILE_ID;
    open.mST_2511_FILENAME = "..\\..\\x";
    const QString folder = tmp.path() + "/600";
    const QString path = open.openFile();
    EXPECT_EQ(path, folder + "/x");
    EXPECT_EQ(opened, QStringList{path});

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("secret bytes"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: the folder is for its owner
    // alone, and so is the file checked next.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The temporary directory holds the series folder and nothing else, so no copy landed beside
    // it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"600"});

    // Overwriting makes an executable leftover private again.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Passing the file id of the earlier opening gives the same path again; another id would get a
    // name of its own.
    ASSERT_EQ(TFileListData::writeForOpening("600", "x", "again", f->mST_2502_FILE_ID), path);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Names without a usable base name, and series ids that are no number, write nothing.
    for (const char* name : {"", "..", "dir/", "a/.."})
        EXPECT_EQ(TFileListData::writeForOpening("600", name, "x"), "") << name;
    EXPECT_EQ(TFileListData::writeForOpening("../600", "y", "x"), "");

    // A link in place of the series folder is not followed.
    QTemporaryDir elsewhere;
    // The link carries the name series 601 would use for its folder, so following it would write
    // into the other directory.
    ASSERT_TRUE(QFile::link(elsewhere.path(), tmp.path() + "/601"));
    EXPECT_EQ(TFileListData::writeForOpening("601", "y", "x"), "");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    // Without a file id nothing is written or opened.
    TFileListData unsaved;
    unsaved.mST_2501_MID = "600";
    unsaved.mST_2511_FILENAME = "z.txt";
    EXPECT_EQ(unsaved.openFile(), "");
    // Still the one opening from the beginning of the test.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(FileListDataTest, CopiesForOpeningGoAtTheEnd)
{
    // Series 800 gets one copy and 801 two, so that one folder can become empty while the other
    // keeps a foreign file.
    const QString a = TFileListData::writeForOpening("800", "a.txt", "a", "1");
    const QString b = TFileListData::writeForOpening("801", "b.txt", "b", "2");
    const QString c = TFileListData::writeForOpening("801", "c.txt", "c", "3");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(c.isEmpty());
    // Something else in a series folder stays, with its folder.
    QFile other(tmp.path() + "/801/mine.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    TFileListData::removeWrittenForOpening();
    for (const QString& path : {a, b, c})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // A series folder is removed once its last written copy is gone; 801 stays because of
    // mine.txt.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/800"));
    EXPECT_TRUE(other.exists());
    // Nothing is remembered: a second run removes nothing more.
    TFileListData::removeWrittenForOpening();
    EXPECT_TRUE(other.exists());
}

// Planted files, lax folders and long names: a message or the right result,
// never a hang; two same-named attachments open side by side.
TEST_F(FileListDataTest, WriteOutRefusesUnsafeFoldersAndKeepsNamesApart)
{
    // Same series and same name but different ids and contents, so a mix-up shows in the bytes
    // read back.
    auto first = attachment("700", "M", "0", "first", "report.pdf");
    auto second = attachment("700", "M", "0", "second", "report.pdf");
    ASSERT_EQ(service.saveFileBild(*first), "N");
    ASSERT_EQ(service.saveFileBild(*second), "N");
    // Builds an object with ids and name only, so openFile() has to fetch the content from the
    // database.
    auto open = [](const TFileListData& stored) {
        TFileListData o;
        o.mST_2501_MID = stored.mST_2501_MID;
        o.mST_2502_FILE_ID = stored.mST_2502_FILE_ID;
        o.mST_2511_FILENAME = stored.mST_2511_FILENAME;
        return o.openFile();
    };
    // A file that cannot be opened reads as empty, which fails the comparisons below because both
    // contents are non-empty.
    auto contentOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString folder = tmp.path() + "/700";
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    // A pipe under the name in our own folder is replaced, not written into.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/report.pdf").constData(), 0600), 0);
    EXPECT_EQ(open(*first), folder + "/report.pdf");
    // The plain name already belongs to the first file id, so the second id gets a number in front
    // of the extension. The next line shows that the name stays tied to the id.
    EXPECT_EQ(open(*second), folder + "/report (2).pdf");
    EXPECT_EQ(open(*first), folder + "/report.pdf") << "the same attachment keeps its name";
    EXPECT_EQ(contentOf(folder + "/report.pdf"), QByteArray("first"));
    EXPECT_EQ(contentOf(folder + "/report (2).pdf"), QByteArray("second"));
    // The System filter also lists pipes and other special files, so a leftover pipe would be
    // counted too.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << "no temporary file stays";
    EXPECT_TRUE(msgs.shown.isEmpty());

    struct Case {
        const char* what;
        std::function<void()> plant;
        QString fileName;
        const char* message;
    };
    // The folder keeps its state from case to case. The chown case still has mode 0750, so
    // ownership is what gets reported when both are wrong. The last case restores 0700 to leave
    // only the name at fault: 130 two-byte characters plus ".pdf" make 264 bytes in UTF-8,
    // although it has just 134 characters.
    const Case cases[] = {
        {"lax folder with a pipe", [&] { ::chmod(QFile::encodeName(folder).constData(), 0777); },
         "report.pdf", "is open to other users (mode 0777, not 0700)"},
        {"group-readable folder", [&] { ::chmod(QFile::encodeName(folder).constData(), 0750); },
         "report.pdf", "is open to other users (mode 0750, not 0700)"},
        {"another user's folder", [&] { ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0); },
         "report.pdf", "belongs to another user"},
        {"name too long in bytes", [&] { ::chmod(QFile::encodeName(folder).constData(), 0700); },
         QString(130, QChar(0xE4)) + ".pdf", "too long for the file system"},
    };
    for (const Case& c : cases) {
        if (QByteArray(c.what) == "another user's folder" && ::getuid() != 0)
            continue;   // only root can give a folder away
        // A fresh pipe waits under the target name. In the folder cases the refusal has to come
        // before the file is touched, or the write could block.
        QFile::remove(folder + "/report.pdf");
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/report.pdf").constData(), 0600), 0);
        c.plant();
        msgs.shown.clear();
        const int openedBefore = int(opened.size());
        auto f = attachment("700", "M", "0", "x", c.fileName);
        // Saving is unaffected by the state of the folder; the refusal belongs to opening alone.
        ASSERT_EQ(service.saveFileBild(*f), "N");
        EXPECT_EQ(open(*f), QString()) << c.what;
        ASSERT_EQ(msgs.shown.size(), 1) << c.what;
        EXPECT_TRUE(msgs.shown[0].text.contains(c.message)) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(opened.size(), openedBefore) << c.what;
        // Takes the folder back after the chown case, otherwise the next case would report the
        // owner instead of its own fault.
        if (::getuid() == 0)
            ::chown(QFile::encodeName(folder).constData(), 0, 0);
    }
}

} // namespace
