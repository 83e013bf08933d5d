// The attachment lists: adding, saving, deleting and opening files on the
// series page, the sample's files on the analysis page, the list keys and
// the raw-file label.
#include "entry/pages/FileAttachments.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/LocationData.h"
#include "entry/pages/AnalysisPage.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/SeriesPage.h"
#include "platform/DesktopServices.h"
#include "tests/entry/pages/DataPageTest.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using kelpo::FileAttachments;

// Shared ground for the page tests here: the file chooser and the document opener are replaced by
// lambdas, so a test picks a file by setting "chosen" and reads from "opened" what the page wanted
// to show. Tests drive the page by its widgets and then compare the rows of ST_2500.
class FileAttachmentsTest : public testsupport::DataPageTest {
protected:
    // The chooser lambda reads "chosen" when a page calls it, not when it is installed, so a test
    // may set a new path before each add. The opener records the path and returns true without
    // starting a program.
    void SetUp() override
    {
        DataPageTest::SetUp();
        kelpo::setFileChooser([this](QWidget*) { return chosen; });
        kelpo::setOpenDocumentHandler([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    // Both lambdas hold a pointer to this fixture, which is destroyed after each test, so they are
    // taken out again here.
    void TearDown() override
    {
        kelpo::setFileChooser({});
        kelpo::setOpenDocumentHandler({});
        DataPageTest::TearDown();
    }

    // A file of that name with that content in the temporary folder.
    QString file(const QString& name, const QByteArray& content = "content")
    {
        // WriteOnly truncates, so a second call with the same name replaces the content. The QFile
        // is closed when the function returns, which puts the bytes on disk before a page reads
        // the path. The file goes with the temporary folder.
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    // Locations 1 and 3 of the series.
    bool storeTwoLocations()
    {
        // The ids leave a gap on purpose: the second location has place 2 in the list but id 3, so
        // a test can tell whether a file was marked with the place or with the id.
        TLocationList list;
        for (const char* lid : {"1", "3"}) {
            auto l = std::make_unique<TLocationData>();
            l->mST_2001_MID = QString::number(kSeries);
            l->mST_2002_PID = QStringLiteral("1");
            l->mST_2003_LID = QLatin1String(lid);
            l->mST_2005_LOCATION = QStringLiteral("Hall");
            list.push_back(std::move(l));
        }
        // Stays alive until the return statement has run, so saveLocation works within its
        // lifetime.
        testsupport::SupportWrites own;
        return TLocationData().saveLocation(QString::number(kSeries), list);
    }

    // The page is initialised but not loaded. A test that puts rows into ST_2500 by SQL has to
    // call load_0000 itself before the lists show them.
    std::unique_ptr<kelpo::SeriesPage> seriesPage()
    {
        auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
        page->init_0000();
        return page;
    }

    // Adds the file to the "M" list and saves it with that remark.
    void addFile(kelpo::SeriesPage& page, const QString& name, const QString& remark = QString())
    {
        // The path has to be set first because the click on SB_0007 asks the chooser at once. The
        // remark is typed between the two clicks: the first opens the preview, the second writes
        // the row.
        chosen = file(name);
        page.SB_0007->click();
        page.M_0007->setPlainText(remark);
        page.SB_0007_1->click();
    }

    // Gives one string per stored file with the columns joined by "|", in the order of the file
    // ids, so expected lists can be written in the order of adding.
    QStringList stored(const QString& columns = QStringLiteral("ST_2502_FILE_ID, ST_2510_SHORT_NAME"))
    {
        return rows(QStringLiteral("SELECT %1 FROM ST_2500 WHERE ST_2501_MID = %2 ORDER BY ST_2502_FILE_ID")
                        .arg(columns)
                        .arg(kSeries));
    }

    // Holds the files made by file() and removes them when the fixture is destroyed.
    QTemporaryDir dir;
    // Path the replaced chooser returns; it stays set after an add, so a later click without a new
    // value offers the same file again.
    QString chosen;
    // Paths handed to the opener, in the order of the clicks.
    QStringList opened;
};

TEST(AttachmentNames, ShortNamesAndRawFileLabels)
{
    // Only the last extension is dropped: "report.final.docx" keeps "report.final". The length
    // rule applies to what is left: the 31 characters of "Measurement_protocol_2019_final" become
    // 19, while a base name of exactly 20 stays whole.
    const struct {
        const char* file;
        const char* shortName;
    } names[] = {
        {"Measurement_protocol_2019_final.pdf", "Measurement_protoco"},
        {"report.final.docx", "report.final"},
        {"Exactly_twenty_chars.txt", "Exactly_twenty_chars"},
        {"noextension", "noextension"},
    };
    for (const auto& c : names)
        EXPECT_EQ(kelpo::attachmentShortName(QLatin1String(c.file)), QLatin1String(c.shortName)) << c.file;

    // The label is split at "<>" and both halves are trimmed, so "  42  <>   data.csv  " gives
    // "42" and "data.csv". The result is true for an id of digits or an empty one. A sign or other
    // text makes it false, yet both halves are still handed back.
    const struct {
        const char* label;
        bool ok;
        const char* id;
        const char* name;
    } labels[] = {
        {"250100100003 <> data.csv", true, "250100100003", "data.csv"},
        {"  42  <>   data.csv  ", true, "42", "data.csv"},
        {" <> ", true, "", ""},
        {"1 OR 1=1 <> x.csv", false, "1 OR 1=1", "x.csv"},
        {"-5 <> x.csv", false, "-5", "x.csv"},
    };
    for (const auto& c : labels) {
        // Declared anew for each label, so a value left by the previous one cannot pass for a
        // result.
        QString id, name;
        EXPECT_EQ(kelpo::parseRawFileLabel(QLatin1String(c.label), id, name), c.ok) << c.label;
        EXPECT_EQ(id, QLatin1String(c.id)) << c.label;
        EXPECT_EQ(name, QLatin1String(c.name)) << c.label;
    }
}

TEST_F(FileAttachmentsTest, NewFilesGetTheSeriesIdsAndAreStoredWithTheirPreview)
{
    auto page = seriesPage();
    chosen = file(QStringLiteral("Measurement_protocol_2019_final.pdf"), "PDF");
    page->SB_0007->click();
    // isVisibleTo asks whether the panel would be seen if the page were shown, so the check holds
    // although the test never shows the page.
    ASSERT_TRUE(page->P_0007->isVisibleTo(page.get()));
    EXPECT_EQ(page->XE_0007->text(), "Measurement_protoco");
    EXPECT_TRUE(stored().isEmpty()) << "nothing is written before the save";
    page->M_0007->setPlainText(QStringLiteral("first"));
    page->SB_0007_1->click();
    EXPECT_FALSE(page->P_0007->isVisibleTo(page.get()));
    addFile(*page, QStringLiteral("report.final.docx"));

    // Ids count up by one within the series, from 25010010001 to 25010010002. The list text and
    // the stored short name are the same shortened value.
    EXPECT_EQ(stored(), (QStringList{"25010010001|Measurement_protoco", "25010010002|report.final"}));
    // The cut applies to the short name only: the full file name is stored, and the extension with
    // its dot once more in a column of its own. A new file starts with secrecy 0.
    EXPECT_EQ(stored(QStringLiteral("ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2511_FILENAME, ST_2512_EXT, "
                                    "ST_2540_SECRET, ST_2580_REMARKS")).first(),
              "M|0|Measurement_protocol_2019_final.pdf|.pdf|0|first");
    ASSERT_EQ(page->LB_0007->count(), 2);
    EXPECT_EQ(page->LB_0007->item(1)->text(), "report.final");
    // The list held by the series has to grow with the widget, as both describe the same two
    // files.
    ASSERT_EQ(series.FileList_MS.size(), 2u);

    // The picture of an open preview: $KELPO_TEST_ARTIFACTS/series_file_preview.png.
    page->LB_0007->setCurrentRow(0);
    // setCurrentRow does not emit itemClicked, so the signal is sent by hand to make the page
    // react as it does to a mouse click.
    emit page->LB_0007->itemClicked(page->LB_0007->item(0));
    page->resize(1100, 700);
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    // An unset variable reads as an empty string, so an ordinary run writes no picture. grab()
    // renders the page without it being on screen.
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        EXPECT_TRUE(page->grab().save(artifacts + QStringLiteral("/series_file_preview.png")));
    }

    // A picture added to the other list closes this preview.
    page->LB_0007->setCurrentRow(0);
    emit page->LB_0007->itemClicked(page->LB_0007->item(0));
    ASSERT_TRUE(page->P_0007->isVisibleTo(page.get()));
    chosen = file(QStringLiteral("photo.jpg"));
    page->SB_000p->click();
    EXPECT_FALSE(page->P_0007->isVisibleTo(page.get()));
    EXPECT_TRUE(page->P_000p->isVisibleTo(page.get()));

    // Without an open series nothing is added.
    page->sb_000p_3->click();
    // "chosen" still names photo.jpg here, so the add stops for the missing series number and not
    // for want of a file.
    series.messserieNr.clear();
    page->SB_0007->click();
    EXPECT_FALSE(page->P_0007->isVisibleTo(page.get()));
}

TEST_F(FileAttachmentsTest, SavingAStoredFileChangesOnlyRemarkShortNameAndSecrecy)
{
    auto page = seriesPage();
    addFile(*page, QStringLiteral("report.pdf"), QStringLiteral("old"));
    // Snapshot of the columns a save of a stored file must leave alone, the content among them. It
    // is compared after the save with a query of the same columns in the same order.
    const QStringList before = stored(QStringLiteral("ST_2511_FILENAME, ST_2512_EXT, ST_2503_FILEPOSITION, "
                                                     "ST_2508_SORTNO, ST_2590_BLOB"));

    page->LB_0007->setCurrentRow(0);
    emit page->LB_0007->itemClicked(page->LB_0007->item(0));
    EXPECT_EQ(page->M_0007->toPlainText(), "old");
    page->M_0007->setPlainText(QStringLiteral("new remark"));
    page->XE_0007->setText(QStringLiteral("Report"));
    // Item 1 of the radio group ends up as the stored code 1, where the add had stored 0.
    page->RG_2540_MS->setItemIndex(1);
    page->SB_0007_1->click();

    EXPECT_EQ(stored(QStringLiteral("ST_2502_FILE_ID, ST_2510_SHORT_NAME, ST_2580_REMARKS, ST_2540_SECRET")),
              QStringList{"25010010001|Report|new remark|1"});
    EXPECT_EQ(stored(QStringLiteral("ST_2511_FILENAME, ST_2512_EXT, ST_2503_FILEPOSITION, ST_2508_SORTNO, "
                                    "ST_2590_BLOB")),
              before);
    // Saving a stored file updates its row and its line; a second line would mean it had been
    // added again.
    EXPECT_EQ(page->LB_0007->count(), 1);
    // "M" keeps its choice after a save.
    EXPECT_EQ(page->LB_0007->currentRow(), 0);
}

// Older data holds codes the panel's list does not offer (10 above all):
// such a file shows as confidential and keeps its code through a save of a
// new remark; only the user's own choice changes it.
TEST_F(FileAttachmentsTest, ACodeTheListDoesNotOfferKeepsItsConfidentialityThroughASave)
{
    // The second row is the subtle one: clicking the item that is already shown counts as no
    // change, so 10 survives. Clicking item 0 is a change and stores 0. A stored -1 shows as item
    // 0 and is still written back as -1 when nobody clicks.
    const struct {
        const char* stored;
        int shown;     // the item the panel shows
        int clicked;   // the item the user clicks; -1: none
        const char* saved;
    } cases[] = {
        {"10", 1, -1, "10"},
        {"10", 1, 1, "10"},
        {"10", 1, 0, "0"},
        {"1", 1, -1, "1"},
        {"-1", 0, -1, "-1"},
    };
    auto exec = [](const QString& sql) {
        // Lives for this one statement, so the page's own saves run outside it.
        testsupport::SupportWrites own;
        NDM->IBDb1.executeImmediate(sql);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " clicked " + std::to_string(c.clicked));
        // Each case starts from an empty table, so exactly one file exists and the UPDATE below
        // can do without a WHERE.
        exec(QStringLiteral("DELETE FROM ST_2500"));
        {
            // The page that adds the file is destroyed at the end of this block, before the code
            // is changed by SQL. The next page then has to read the row with load_0000.
            auto first = seriesPage();
            addFile(*first, QStringLiteral("contract.pdf"), QStringLiteral("old"));
        }
        exec(QStringLiteral("UPDATE ST_2500 SET ST_2540_SECRET = %1").arg(QLatin1String(c.stored)));
        auto page = seriesPage();
        ASSERT_TRUE(page->load_0000());
        ASSERT_EQ(page->LB_0007->count(), 1);
        page->LB_0007->setCurrentRow(0);
        emit page->LB_0007->itemClicked(page->LB_0007->item(0));
        EXPECT_EQ(page->RG_2540_MS->ItemIndex(), c.shown);
        // Goes through the button's own click, as a user would, and is skipped for -1 because at()
        // must not get a negative index.
        if (c.clicked >= 0)
            page->RG_2540_MS->buttons().at(c.clicked)->click();
        page->M_0007->setPlainText(QStringLiteral("new remark"));
        page->SB_0007_1->click();
        EXPECT_EQ(stored(QStringLiteral("ST_2580_REMARKS, ST_2540_SECRET")),
                  QStringList{QStringLiteral("new remark|") + QLatin1String(c.saved)});
    }
}

TEST_F(FileAttachmentsTest, DeleteAsksAndRemovesOnlyOnOk)
{
    auto page = seriesPage();
    addFile(*page, QStringLiteral("a.txt"));
    addFile(*page, QStringLiteral("b.txt"));
    // Stands for a click on that line, which opens the preview with the file the delete button
    // then works on.
    auto choose = [&](int row) {
        page->LB_0007->setCurrentRow(row);
        emit page->LB_0007->itemClicked(page->LB_0007->item(row));
    };

    choose(0);
    // The answer has to be queued before the click, because the question is put and answered
    // during it. The later deletes queue nothing and are answered with OK.
    msgs.queueAnswer(1); // Cancel
    page->SB_0007_2->click();
    ASSERT_EQ(msgs.shown.size(), 1);
    // The blanks around the letter make sure the file's short name is meant and not an "a" inside
    // some other word.
    EXPECT_TRUE(msgs.lastText().contains(QLatin1String(" a "))) << msgs.lastText().toStdString();
    EXPECT_EQ(stored().size(), 2);
    // Cancel keeps the row but still closes the preview, which is why the file is chosen again
    // before the next delete.
    EXPECT_FALSE(page->P_0007->isVisibleTo(page.get()));

    choose(0);
    page->SB_0007_2->click(); // OK
    EXPECT_EQ(stored(), QStringList{"25010010002|b"});
    ASSERT_EQ(page->LB_0007->count(), 1);
    // With the first file gone, "b" has moved up to row 0, so the next choose(0) takes the last
    // file.
    EXPECT_EQ(page->LB_0007->item(0)->text(), "b");

    choose(0);
    page->SB_0007_2->click();
    EXPECT_TRUE(stored().isEmpty());
    // A list that has lost its last file is hidden, not shown empty.
    EXPECT_FALSE(page->LB_0007->isVisibleTo(page.get()));
}

// An add, a save or a delete the engine refuses stores nothing: the message
// says what stayed, then the engine's cause.
TEST_F(FileAttachmentsTest, ARefusedAddSaveOrDeleteSaysWhatStayedAndWhy)
{
    auto page = seriesPage();
    addFile(*page, QStringLiteral("a.txt"), QStringLiteral("old"));
    const QString columns = QStringLiteral("ST_2502_FILE_ID, ST_2510_SHORT_NAME, ST_2580_REMARKS, ST_2540_SECRET");
    // One row, stored before the trigger exists; every refused action below is measured against
    // it.
    const QStringList before = stored(columns);
    ASSERT_EQ(before.size(), 1);
    {
        // The block ends before the page is used again, so the page's own writes do not run within
        // this object's lifetime.
        testsupport::SupportWrites own;
        testsupport::supportExecute(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
        // From here on the engine refuses each insert, update and delete on ST_2500. The exception
        // is created first because the trigger body names it.
        testsupport::supportExecute(QStringLiteral("CREATE TRIGGER T_REFUSE FOR ST_2500 BEFORE INSERT OR UPDATE OR "
                                                   "DELETE AS BEGIN EXCEPTION E_REFUSED; END"));
    }
    // Checks the newest message, the stored row and the line count in one go. A failed ASSERT in
    // here leaves only the lambda, so the test itself goes on to the next action.
    const auto said = [&](const QString& stayed) {
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_EQ(msgs.shown.last().icon, kelpo::MsgIcon::Error);
        EXPECT_TRUE(msgs.lastText().startsWith(stayed + QStringLiteral("\r\rCause: ")))
            << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().contains(QLatin1String("refused by the test"))) << msgs.lastText().toStdString();
        EXPECT_EQ(stored(columns), before);
        EXPECT_EQ(page->LB_0007->count(), 1);
    };

    msgs.clear();
    addFile(*page, QStringLiteral("b.txt"));
    said(QStringLiteral("The file b.txt was not added: nothing was stored, and the list of files stays as it was."));
    EXPECT_TRUE(page->P_0007->isVisibleTo(page.get())) << "the preview stays for another try";

    msgs.clear();
    page->LB_0007->setCurrentRow(0);
    // Choosing the stored file replaces the b.txt still waiting in the preview, so the save below
    // concerns a.txt and is an update, not another try at the add.
    emit page->LB_0007->itemClicked(page->LB_0007->item(0));
    page->M_0007->setPlainText(QStringLiteral("new remark"));
    page->SB_0007_1->click();
    said(QStringLiteral("The file a.txt was not saved: nothing was stored, and its stored short name, remark and "
                        "confidentiality stay as they were."));

    msgs.clear();
    // The refused save has left a.txt as the file in the preview, so the delete needs no new
    // choice.
    page->SB_0007_2->click();   // OK
    said(QStringLiteral("The file a.txt was not deleted: nothing was stored, and it stays in the list of files."));
}

TEST_F(FileAttachmentsTest, AStoredFileOpensUnderItsBaseNameInThePrivateFolder)
{
    // Written by SQL because the stored name has to carry a folder part. For '../x' the page must
    // use only "x" and write below the series' own folder, not one level up.
    testsupport::supportExecute(
        QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, "
                       "ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2590_BLOB) VALUES (%1, %2, 'M', "
                       "'0', 'x', '../x', '', 'secret')")
            .arg(kSeries)
            .arg(QString::number(kSeries) + QStringLiteral("0001")));
    auto page = seriesPage();
    series.messserieNr = QString::number(kSeries);
    page->load_0000();
    ASSERT_EQ(page->LB_0007->count(), 1);
    page->LB_0007->setCurrentRow(0);
    emit page->LB_0007->itemClicked(page->LB_0007->item(0));
    page->SB_0007_4->click();

    ASSERT_EQ(opened.size(), 1);
    const QString folder = QDir::tempPath() + QLatin1Char('/') + QString::number(kSeries);
    EXPECT_EQ(opened[0], folder + QStringLiteral("/x"));
    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "secret");
    // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others; the mask leaves
    // out the owner's and the current user's bits. A result of 0 means nobody else may read, write
    // or enter.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "folder private";
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/x.tmpcheck")));

    // A new file not yet saved opens at its own path.
    chosen = file(QStringLiteral("new.txt"));
    page->SB_0007->click();
    page->SB_0007_4->click();
    ASSERT_EQ(opened.size(), 2);
    // An unsaved file is opened where it lies, while the stored one above had to be written out to
    // the series' folder first.
    EXPECT_EQ(opened[1], chosen);
}

TEST_F(FileAttachmentsTest, SampleFilesOpenThePreviewAreaOnce)
{
    // Position SG with marker 7 ties both rows to the sample with id 7 built below. The number
    // appears in the id, the short name and the file name: 1 gives "f1" and "f1.txt".
    for (int fid : {1, 2})
        testsupport::supportExecute(
            QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, "
                           "ST_2504_MARKLOC, ST_2510_SHORT_NAME, ST_2511_FILENAME) VALUES (%1, %2, 'SG', '7', "
                           "'f%3', 'f%3.txt')")
                .arg(kSeries)
                .arg(QString::number(kSeries) + QStringLiteral("000") + QString::number(fid))
                .arg(fid));
    auto sample = std::make_unique<TSampleData>();
    sample->mST_3003_SID = 7;
    series.liste_Samples.push_back(std::move(sample));
    auto page = makePage<kelpo::AnalysisPage>("TS_9000", 9000);
    // The label holds the sample's place in the list counted from one, not its id. Place 1 leads
    // to the sample with id 7, and that id selects the files.
    page->L_LFDNR_FirstOrder_9000->setText(QStringLiteral("1"));
    page->zeige_9000();
    ASSERT_EQ(page->LB_9014->count(), 2);

    // Taken while the preview is still closed, as the base for both height checks below.
    const int closed = page->P_9000_Datei->minimumHeight();
    for (int row : {0, 1}) {
        page->LB_9014->setCurrentRow(row);
        emit page->LB_9014->itemClicked(page->LB_9014->item(row));
    }
    EXPECT_TRUE(page->P_9000_Datei_1->isVisibleTo(page.get()));
    EXPECT_EQ(page->XE_9014->text(), "f2");
    const int open = page->P_9000_Datei->minimumHeight();
    // Two files were clicked, but the area may grow by the panel only once. Growing at each click
    // would give the closed height plus twice the hint.
    EXPECT_EQ(open, closed + page->P_9000_Datei_1->sizeHint().height());

    // Showing the sample again closes the area to its first height.
    page->zeige_9000();
    EXPECT_FALSE(page->P_9000_Datei_1->isVisibleTo(page.get()));
    EXPECT_EQ(page->P_9000_Datei->minimumHeight(), closed);

    // A new file is marked with the sample shown.
    chosen = file(QStringLiteral("sample.txt"));
    // The first click takes the chosen file into the preview, the next one stores it.
    page->SB_9014->click();
    page->Sp_9012_1->click();
    // The marker is the sample's id 7, although the label still shows place 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2504_MARKLOC FROM ST_2500 WHERE ST_2511_FILENAME = 'sample.txt'")),
              QStringList{"7"});
    EXPECT_EQ(page->LB_9014->count(), 3);

    // Its delete asks and removes that file only.
    page->LB_9014->setCurrentRow(0);
    emit page->LB_9014->itemClicked(page->LB_9014->item(0));
    page->Sp_9012_2->click();   // OK
    // Row 0 was f1. The other old file and the one just added remain, so the delete went by file
    // and not by sample or marker.
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2511_FILENAME FROM ST_2500 WHERE ST_2503_FILEPOSITION = 'SG' "
                                  "ORDER BY ST_2502_FILE_ID")),
              (QStringList{"f2.txt", "sample.txt"}));
    EXPECT_EQ(page->LB_9014->count(), 2);
}

TEST_F(FileAttachmentsTest, BackspaceClearsTheChoiceExceptInTheSampleList)
{
    auto page = seriesPage();
    addFile(*page, QStringLiteral("a.txt"));
    page->LB_0007->setCurrentRow(0);
    // Makes sure something is selected first; otherwise the check after the key press would hold
    // without the key doing anything.
    ASSERT_EQ(page->LB_0007->selectedItems().size(), 1);
    QTest::keyClick(page->LB_0007, Qt::Key_Backspace);
    EXPECT_TRUE(page->LB_0007->selectedItems().isEmpty());

    auto analysis = makePage<kelpo::AnalysisPage>("TS_9000", 9000);
    // A bare list item without a stored file is enough, since only the effect of the key on the
    // selection matters.
    analysis->LB_9014->addItem(QStringLiteral("f"));
    analysis->LB_9014->setCurrentRow(0);
    QTest::keyClick(analysis->LB_9014, Qt::Key_Backspace);
    EXPECT_EQ(analysis->LB_9014->selectedItems().size(), 1);
}

// The series' files and pictures, and a location's pictures and documents,
// are read together; each list shows its own files, and follows an add, a
// save and a delete.
TEST_F(FileAttachmentsTest, ListsReadTogetherShowEachItsOwnFiles)
{
    // The number becomes the last digit of the file id after three zeros, so it has to stay
    // between 1 and 9 to keep the ids in the usual length. The name serves as short name and, with
    // ".txt", as file name.
    const auto insert = [this](int n, const char* place, const char* marker, const char* name) {
        testsupport::supportExecute(
            QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, "
                           "ST_2504_MARKLOC, ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2540_SECRET) "
                           "VALUES (%1, %2, '%3', '%4', '%5', '%5.txt', '.txt', 0)")
                .arg(kSeries)
                .arg(QString::number(kSeries) + QStringLiteral("000") + QString::number(n))
                .arg(QLatin1String(place), QLatin1String(marker), QLatin1String(name)));
    };
    insert(1, "M", "0", "m1");
    insert(2, "I", "0", "i1");
    insert(3, "LB", "1", "lb1");
    insert(4, "LG", "1", "lg1");
    insert(5, "LG", "3", "lg3");
    const auto texts = [](const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };

    auto page = seriesPage();
    series.messserieNr = QString::number(kSeries);
    ASSERT_TRUE(page->load_0000());
    EXPECT_EQ(texts(page->LB_0007), QStringList{"m1"});
    EXPECT_EQ(texts(page->LB_000p), QStringList{"i1"});
    // An added picture joins its list only.
    chosen = file(QStringLiteral("i2.png"));
    page->SB_000p->click();
    // The save puts the new picture behind "i1", as its id is the higher one, and the file list
    // next to it must not change.
    page->sb_000p_1->click();
    EXPECT_EQ(texts(page->LB_0007), QStringList{"m1"});
    EXPECT_EQ(texts(page->LB_000p), (QStringList{"i1", "i2"}));
    // A saved file keeps its place; a delete reads its list anew.
    page->LB_000p->setCurrentRow(0);
    emit page->LB_000p->itemClicked(page->LB_000p->item(0));
    page->xe_000p->setText(QStringLiteral("first"));
    page->sb_000p_1->click();
    // The line shows the new short name and is still the first.
    EXPECT_EQ(texts(page->LB_000p), (QStringList{"first", "i2"}));
    page->LB_0007->setCurrentRow(0);
    emit page->LB_0007->itemClicked(page->LB_0007->item(0));
    page->SB_0007_2->click();   // OK
    // "m1" was the only file of this list, so it ends up empty and hidden, while the pictures keep
    // both entries.
    EXPECT_TRUE(texts(page->LB_0007).isEmpty());
    EXPECT_FALSE(page->LB_0007->isVisibleTo(page.get()));
    EXPECT_EQ(texts(page->LB_000p), (QStringList{"first", "i2"}));
    // Opened again, both lists read as stored.
    ASSERT_TRUE(page->load_0000());
    EXPECT_TRUE(texts(page->LB_0007).isEmpty());
    EXPECT_EQ(texts(page->LB_000p).size(), 2);

    ASSERT_TRUE(storeTwoLocations());
    auto locations = makePage<kelpo::LocationsPage>("TS_2000", 2000);
    locations->load();
    ASSERT_EQ(locations->XE_2003->text(), "1");
    EXPECT_EQ(texts(locations->LB_2010), QStringList{"lb1"});
    EXPECT_EQ(texts(locations->LB_2011), QStringList{"lg1"});
    // Moves to the second location, whose id is 3. It has no picture, so that list is hidden, and
    // its document list changes from lg1 to lg3.
    locations->SB_Right_2000->click();
    ASSERT_EQ(locations->XE_2003->text(), "3");
    EXPECT_TRUE(texts(locations->LB_2010).isEmpty());
    EXPECT_FALSE(locations->LB_2010->isVisibleTo(locations.get()));
    EXPECT_EQ(texts(locations->LB_2011), QStringList{"lg3"});
}

TEST_F(FileAttachmentsTest, LocationFilesHangOnTheLocationShown)
{
    ASSERT_TRUE(storeTwoLocations());
    auto page = makePage<kelpo::LocationsPage>("TS_2000", 2000);
    page->load();
    // The page commits a location through its own OK button, so counting that button's clicks
    // counts the commits.
    QSignalSpy commits(page->SB_OK_2000, &QToolButton::clicked);
    chosen = file(QStringLiteral("hall.jpg"));

    // A location before the last one goes on directly.
    page->L_2000_lfdNr->setText(QStringLiteral("1"));
    // The label was set to 1 of 2 by hand; the page takes it as the place of the location shown.
    page->SB_2010->click();
    EXPECT_EQ(commits.count(), 0);
    page->SB_2010_1->click();
    // The last one is committed first, and only with a name.
    page->L_2000_lfdNr->setText(QStringLiteral("2"));
    // Without a name the last location cannot be committed, so the add stops before the preview
    // opens and the spy still counts 0.
    page->XE_2005->clear();
    page->SB_2011->click();
    EXPECT_EQ(commits.count(), 0);
    EXPECT_FALSE(page->P_2011->isVisibleTo(page.get()));
    page->XE_2005->setText(QStringLiteral("Store"));
    page->SB_2011->click();
    EXPECT_EQ(commits.count(), 1);
    page->SB_2011_1->click();

    // The document was added at place 2 but is marked with 3, the id of that location. The picture
    // from place 1 has the marker 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2503_FILEPOSITION, ST_2504_MARKLOC FROM ST_2500 ORDER BY "
                                  "ST_2502_FILE_ID")),
              (QStringList{"LB|1", "LG|3"}));

    // The location's document goes by its delete; the picture stays.
    ASSERT_EQ(page->LB_2011->count(), 1);
    page->LB_2011->setCurrentRow(0);
    emit page->LB_2011->itemClicked(page->LB_2011->item(0));
    page->SB_2011_2->click();   // OK
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2503_FILEPOSITION, ST_2504_MARKLOC FROM ST_2500")),
              QStringList{"LB|1"});
    EXPECT_EQ(page->LB_2011->count(), 0);
}

} // namespace
