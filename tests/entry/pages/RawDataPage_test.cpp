// The raw-data tab over a series of three samples (device 3 with the demo's
// two masks twice, device 1 without masks): building the panels, attaching
// and replacing raw files, the delimiter dialog, the import and the raw
// file's delete.
#include "entry/pages/RawDataPage.h"

#include "controls/TRadioGroup.h"
#include "core/FileListData.h"
#include "core/SampleData.h"
#include "entry/pages/FileAttachments.h"
#include "platform/DesktopServices.h"
#include "tests/entry/pages/DataPageTest.h"
#include "tests/support/QtPrinters.h"
#include "timeseries/F_DataLoad.h"
#include "timeseries/Form_OPTIONS.h"
#include "timeseries/WMy_SampPN.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using kelpo::RawDataPage;

// A size-channel export as the demo's mask 2 reads it: three data lines
// of three channels before END.
const QByteArray kShift = "Instrument;PC-16\nOperator;demo\n\nDate;Time;10 nm;25 nm;100 nm\n"
                          "01.03.2024;08:00:00;1,5;2;3\n01.03.2024;08:00:01;4;5;6\n01.03.2024;08:00:02;7;8;9\n"
                          "END\n01.03.2024;08:00:03;10;11;12\n";

// Runs `step` on the modal dialog of type D once it shows.
template <class D>
void whenShown(std::function<void(D&)> step)
{
    // The timer fires inside the dialog's own event loop, which lets a test act on a dialog while
    // the call that opened it is still blocked. It therefore has to be armed before that call. If
    // no dialog of type D is active when it fires, the step is skipped and the test fails.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        step(*dialog);
    });
}

// The file chooser and the document opener are replaced by lambdas, so a test decides which path
// is chosen and sees which one is opened. The helpers press the panels' real buttons, and the
// queries at the end read back what was stored, one string a row with the columns joined by a bar.
class RawDataPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        kelpo::setFileChooser([this](QWidget*) {
            // Counted so that a test can show that the chooser was not opened at all.
            ++choices;
            return chosen;
        });
        kelpo::setOpenDocumentHandler([this](const QString& path) {
            opened << path;
            return true;
        });
        // The options dialog is one shared instance, so without this reset the delimiter of one
        // test would carry over into the next.
        TForm_OPTIONS::instance().setDELI_Typ(0);
    }
    void TearDown() override
    {
        // The page goes first, while the base fixture that it was made from is still set up.
        page.reset();
        // Both handlers capture this fixture and must not outlive it.
        kelpo::setFileChooser({});
        kelpo::setOpenDocumentHandler({});
        DataPageTest::TearDown();
    }

    // Samples (sid, device) of the series, stored and read back.
    void storeSamples(const QList<QPair<int, int>>& samples)
    {
        TSampleList list;
        for (const auto& [sid, did] : samples) {
            auto s = std::make_unique<TSampleData>();
            s->mST_3001_MID = kSeries;
            // The sample id also serves as the id of the measuring point and is part of both texts
            // below: sample 2 becomes "Point 2" and "S-2", which later checks expect.
            s->mST_3002_MPID = sid;
            s->mST_3003_SID = sid;
            s->mST_3004_DID = did;
            s->mST_3011_DEVICE_CODE = did == 3 ? QStringLiteral("DEMO-PC") : QString();
            s->mST_3006_MEASDATE = QStringLiteral("01.03.2024");
            s->mST_3007_MP_NAME = QStringLiteral("Point %1").arg(sid);
            s->mST_3012_ORGSAMPNO = QStringLiteral("S-%1").arg(sid);
            s->mST_3014_SAMP_START = QStringLiteral("01.03.2024 08:00:00");
            s->mST_3015_SAMP_STOP = QStringLiteral("01.03.2024 10:00:00");
            list.push_back(std::move(s));
        }
        {
            testsupport::SupportWrites own;
            // If the save fails, the assertion leaves only this helper: the samples are not read
            // back, and the calling test runs on.
            ASSERT_TRUE(TSampleData::save_Samples(list));
        }
        // The series then holds what the database returned, not the objects built above.
        readSamples();
    }
    void readSamples()
    {
        auto read = TSampleData::load_Samples(kSeries);
        // A null result becomes an empty list, so the page can be opened on a series without
        // samples.
        series.liste_Samples = read ? std::move(*read) : TSampleList();
    }

    void open(int height = 600)
    {
        // On a second call the new page is made first and the old one destroyed by the assignment.
        page = makePage<RawDataPage>("TS_11000", 11000);
        // The size is set before loading, because the height of the panels depends on the room
        // there is.
        page->resize(1100, height);
        page->load_11000();
    }

    // Panels count from 0 in the order of the samples, so the index is not the sample id. at()
    // throws for an index that has no panel.
    TWMy_SampPN& panel(int i) { return *page->Liste_SampPN.at(size_t(i)); }
    TImpDescData& desc(int i) { return panel(i).LocImpRaw(); }

    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        // The file is closed when f goes out of scope, so its content is complete once the path is
        // returned. A second file of the same name overwrites the first.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    void attach(int i, const QString& path)
    {
        // An empty path stands for a chooser closed without a choice.
        chosen = path;
        panel(i).Bt_file->click();
    }

    void chooseMask(int i, int item)
    {
        // Clicks the radio button itself, so the page reacts as it does to a user. Items count
        // from 0: for device 3, item 1 is mask code 2.
        panel(i).RG_MASK->buttons().at(item)->click();
    }

    // The delimiter dialog shown for sample i, confirmed with item typ or,
    // for -1, closed by its close box.
    void chooseDelimiter(int i, int typ)
    {
        // Armed before the click below, which does not return until the dialog is closed. Item 0
        // is TAB, 1 the semicolon and 2 the bar.
        whenShown<TForm_OPTIONS>([typ](TForm_OPTIONS& d) {
            if (typ < 0) {
                d.close();
                return;
            }
            d.RG_DELI->setItemIndex(typ);
            d.SB_OK_4000->click();
        });
        panel(i).BT_OPTIONS->click();
    }

    // The import of sample i, loaded in its dialog and closed.
    void import(int i, bool load = true)
    {
        // With load false the dialog is closed again without loading. Where no dialog is due, a
        // test has to click the button itself, because the step armed here fails if it finds none.
        whenShown<TF_DataLoad>([load](TF_DataLoad& d) {
            if (load)
                d.BT_load->click();
            d.SB_OK_4000->click();
        });
        panel(i).BT_SET_Value->click();
    }

    QStringList descriptions()
    {
        return rows(QStringLiteral("SELECT ST_11003_SID, ST_11002_IMID, ST_11005_FID, ST_11020_MASKCODE, "
                                   "ST_11021_MASKTYP, ST_11030_LOADSUCCESS, ST_11060_REM FROM ST_11000 "
                                   "WHERE ST_11001_MID = %1 ORDER BY ST_11003_SID")
                        .arg(kSeries));
    }
    QStringList readingsPerImport()
    {
        // "0|9" means nine readings under import id 0. An import without readings has no row, so
        // an empty list means that the series has none stored.
        return rows(QStringLiteral("SELECT ST_11102_IMID, COUNT(*) FROM ST_11100 WHERE ST_11101_MID = %1 "
                                   "GROUP BY ST_11102_IMID ORDER BY ST_11102_IMID")
                        .arg(kSeries));
    }
    QStringList rawFiles()
    {
        // Position R leaves out files that the series holds in other places. The ids sort in the
        // order in which the files were stored.
        return rows(QStringLiteral("SELECT ST_2502_FILE_ID, ST_2511_FILENAME FROM ST_2500 WHERE ST_2501_MID = %1 "
                                   "AND ST_2503_FILEPOSITION = 'R' ORDER BY ST_2502_FILE_ID")
                        .arg(kSeries));
    }

    // The confidentiality codes of the raw files: every one stored as "not confidential".
    QStringList rawFileCodes()
    {
        return rows(QStringLiteral("SELECT ST_2540_SECRET FROM ST_2500 WHERE ST_2501_MID = %1 "
                                   "AND ST_2503_FILEPOSITION = 'R' ORDER BY ST_2502_FILE_ID")
                        .arg(kSeries));
    }

    std::unique_ptr<RawDataPage> page;
    QTemporaryDir dir;
    // Returned by the replaced chooser each time it opens, until a test sets another path.
    QString chosen;
    int choices = 0;
    QStringList opened;
};

TEST(SampleImportPanels, HeightsAndColumnWidths)
{
    // The height is divided among the samples and the result kept between 100 and 160. In 522,
    // three samples would get 174 and are held to 160, while eight would get 65 and are raised to
    // 100; four samples in 540 get exactly 135. No samples count as one, so 130 stays 130 and 90
    // becomes 100.
    const struct {
        int samples, height, panel;
    } cases[] = {{3, 552 - 30, 160}, {8, 552 - 30, 100}, {4, 540, 135}, {0, 130, 130}, {0, 90, 100}};
    for (const auto& c : cases) {
        TW_PNVorgabe v;
        v.setAnzahl_Samp(c.samples);
        v.setHeightPAR(c.height);
        EXPECT_EQ(v.HeightPN(), c.panel) << c.samples << " in " << c.height;
    }
    EXPECT_EQ(TWMy_SampPN::columnWidth(789), 151);
}

TEST(DelimiterDialog, EveryShowingStartsUndecided)
{
    TForm_OPTIONS d;
    whenShown<TForm_OPTIONS>([](TForm_OPTIONS& dlg) {
        dlg.RG_DELI->buttons().at(2)->click();
        dlg.SB_OK_4000->click();
    });
    // exec() returns once the step armed above has pressed OK, so the result can be read right
    // after it.
    d.exec();
    EXPECT_EQ(d.DELI_Typ(), 2);
    EXPECT_TRUE(d.DELI_Change());

    // Opens on the confirmed delimiter; its close box decides nothing.
    whenShown<TForm_OPTIONS>([](TForm_OPTIONS& dlg) {
        EXPECT_EQ(dlg.RG_DELI->ItemIndex(), 2);
        dlg.close();
    });
    d.exec();
    // The flag speaks only of the latest showing and is false again after the close box, while the
    // confirmed delimiter outlasts it.
    EXPECT_FALSE(d.DELI_Change());
    EXPECT_EQ(d.DELI_Typ(), 2);
}

TEST_F(RawDataPageTest, ASeriesWithoutSamplesGetsNoPanel)
{
    open();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), liste_uebersetzungen_90000.value(40).text);
    // If entry 40 were missing, the lookup would give a default value, and two empty texts would
    // pass the comparison above.
    EXPECT_FALSE(msgs.lastText().isEmpty());
    EXPECT_TRUE(page->Liste_SampPN.empty());
    EXPECT_TRUE(series.liste_impdesc.empty());
    // The flag has to be down even when loading ends early, since mask clicks are ignored while it
    // is set.
    EXPECT_FALSE(page->loading_11000);
}

TEST_F(RawDataPageTest, PanelsShowSamplesDevicesAndMasks)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open(552 + 30 + 60);
    ASSERT_EQ(page->Liste_SampPN.size(), 3u);
    ASSERT_EQ(series.liste_impdesc.size(), 3u);
    // The series' list points at the panel's own description and not at a copy, so a change made
    // in the panel is seen through both.
    EXPECT_EQ(series.liste_impdesc[1], &desc(1));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // The first sample on top, all 160 high at most.
    EXPECT_LT(panel(0).y(), panel(1).y());
    EXPECT_EQ(panel(0).objectName(), "SAMPN0");
    EXPECT_EQ(panel(2).property("tag").toInt(), 2);
    EXPECT_LE(panel(0).height(), 160);
    EXPECT_EQ(panel(1).LB_SAMP->text(), "Point 2");
    EXPECT_EQ(panel(1).LocImpRaw().ST_11003_NAME, "no. 2 (Sample number \"S-2\", Measuring point \"Point 2\")")
        << "the load report names the sample as the samples page shows it";
    EXPECT_EQ(panel(1).LB_SAMP_Point->text(), "S-2");
    EXPECT_TRUE(panel(1).LB_DEV->text().startsWith(QLatin1String("3 <> \n"))) << panel(1).LB_DEV->text().toStdString();
    // The label joins file id and file name; with no file both are empty and only the separator is
    // left.
    EXPECT_EQ(panel(1).LB_file->text(), " <> ");
    // Yellow marks a sample without a raw file. Once a file is attached the heading turns grey,
    // and deleting the file turns it yellow again.
    EXPECT_EQ(panel(1).LB_FILE_Head->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(page->L_Messerie->text(), QString::number(kSeries));

    // Device 3: its two masks, the first chosen; import off without a file.
    EXPECT_EQ(panel(0).RG_MASK->Items().size(), 2);
    EXPECT_EQ(panel(0).RG_MASK->ItemIndex(), 0);
    // The mask code is the item index plus one here: item 0 gives "1" and item 1 gives "2".
    EXPECT_EQ(desc(0).ST_11020_MAskCodeSET(), "1");
    EXPECT_FALSE(panel(0).BT_SET_Value->isEnabled());
    EXPECT_FALSE(panel(0).SB_Delete_RAW_FILE->isEnabled());

    // Device 1 has no masks.
    EXPECT_EQ(panel(2).RG_MASK->Items(), QStringList{"No data value import"});
    // Index 0 is the notice that takes the place of the masks, so a selected item alone does not
    // mean that an import is possible.
    EXPECT_EQ(panel(2).RG_MASK->ItemIndex(), 0);
    EXPECT_EQ(panel(2).LB_LOAD_STAtus->text(), "\nNo data value import ");
    EXPECT_EQ(panel(2).LB_LOAD_STAtus->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_FALSE(panel(2).BT_SET_Value->isEnabled());

    // A mask click while the tab is built changes nothing.
    page->loading_11000 = true;
    chooseMask(0, 1);
    EXPECT_EQ(desc(0).ST_11020_MAskCodeSET(), "1");
    page->loading_11000 = false;
    // The same item is clicked again. The description still held mask 1 after the ignored click,
    // and only now takes mask 2.
    chooseMask(0, 1);
    EXPECT_EQ(desc(0).ST_11020_MAskCodeSET(), "2");

    // Without a file the import and the delimiter dialog refuse.
    panel(0).BT_OPTIONS->click();
    // No dialog step is armed for this click, because it has to end in a message; an open dialog
    // would block the test.
    EXPECT_EQ(msgs.lastText(), liste_uebersetzungen_90000.value(43).text);
    EXPECT_TRUE(descriptions().isEmpty()) << "nothing stored before a save";
}

TEST_F(RawDataPageTest, PanelHeightAndColumnWidthFollowTheScrollBox)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    page = makePage<RawDataPage>("TS_11000", 11000);
    page->resize(1100, 800);
    // The frame is added on both sides, so that the viewport and not the box around it gets 789 by
    // 552.
    page->Scroll_SampPN_11000->setFixedSize(789 + page->Scroll_SampPN_11000->frameWidth() * 2,
                                            552 + page->Scroll_SampPN_11000->frameWidth() * 2);
    // Lets the fixed size take effect before load_11000() works out the panels from the viewport.
    QApplication::processEvents();
    page->load_11000();
    QApplication::processEvents();
    // Three panels at the upper limit need 480 of the 552, so the limit decides and not the room.
    EXPECT_EQ(panel(0).height(), 160);
    // Compared with the width the viewport has now, not with a fixed number, since a scroll bar
    // would narrow it.
    EXPECT_EQ(panel(0).PN_point->width(), TWMy_SampPN::columnWidth(page->Scroll_SampPN_11000->viewport()->width()));
}

TEST_F(RawDataPageTest, ReplacingARawFileKeepsTheOldOneUntilTheNewIsStored)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    attach(1, file(QStringLiteral("first.csv"), "a"));
    // A file id is the series number followed by a four-digit counter.
    const QString first = QString::number(kSeries) + QStringLiteral("0001");
    ASSERT_EQ(rawFiles(), QStringList{first + "|first.csv"});
    EXPECT_EQ(rawFileCodes(), QStringList{"0"});
    EXPECT_EQ(panel(1).LB_file->text(), first + " <> first.csv");
    EXPECT_TRUE(panel(1).SB_Delete_RAW_FILE->isEnabled());
    EXPECT_TRUE(panel(1).BT_SET_Value->isEnabled());
    EXPECT_EQ(panel(1).LB_FILE_Head->palette().color(QPalette::Window), QColor(192, 192, 192));
    // The attach saved the description it changed; the others, untouched,
    // are not written.
    EXPECT_EQ(descriptions(), (QStringList{"2|0|" + first + "|1|0|<null>|<null>"}));

    // Cancel at the question: no dialog.
    msgs.queueAnswer(1);
    // The count must stay the same after Cancel, and rise by one when the question is answered
    // with OK but no file is chosen.
    const int before = choices;
    attach(1, file(QStringLiteral("second.csv"), "b"));
    EXPECT_EQ(choices, before);
    // The question's buttons say what they do.
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.shown.last().text, "The sample already has a raw data file. Replace it?");
    EXPECT_EQ(msgs.shown.last().buttons, (QStringList{"Replace", "Cancel"}));
    // OK, then no file chosen: everything stays.
    attach(1, QString());
    EXPECT_EQ(choices, before + 1);
    EXPECT_EQ(rawFiles(), QStringList{first + "|first.csv"});
    EXPECT_EQ(panel(1).LB_file->text(), first + " <> first.csv");
    // The description in memory must keep the old file id too, or the next save would write a
    // different one.
    EXPECT_EQ(desc(1).ST_11005_FID(), first);

    // OK and a file: the new one stored, the old one gone.
    attach(1, file(QStringLiteral("second.csv"), "b"));
    // The counter moves on to 0002 because the first file is still stored while its successor is
    // being added.
    const QString second = QString::number(kSeries) + QStringLiteral("0002");
    EXPECT_EQ(rawFiles(), QStringList{second + "|second.csv"});
    EXPECT_EQ(panel(1).LB_file->text(), second + " <> second.csv");
    // The load result now reads 0, where the first attach had left it null.
    EXPECT_EQ(descriptions().value(0), "2|0|" + second + "|1|0|0|<null>");

    // The download writes it under its name into the private folder.
    panel(1).SB_Down_FILE->click();
    ASSERT_EQ(opened.size(), 1);
    // The folder is named after the series, so files of the same name from two series do not
    // overwrite each other.
    EXPECT_EQ(opened[0], QDir::tempPath() + QLatin1Char('/') + QString::number(kSeries) + "/second.csv");
    // Sample 0 has no file. The handler is called directly, since a click does nothing on a button
    // that is switched off.
    page->SB_Down_FILEClick(0);
    EXPECT_EQ(msgs.lastText(), "No File");
}

// Replace and Delete are each one action: when its last step, the
// descriptions' save, fails, the file rows stay as they were too.
TEST_F(RawDataPageTest, ARawFileReplaceOrDeleteThatFailsPartWayStoresNothing)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    attach(1, file(QStringLiteral("first.csv"), "a"));
    const QString first = QString::number(kSeries) + QStringLiteral("0001");
    // Files, descriptions and status are noted before anything is refused, so both failures below
    // are measured against the same state.
    const QStringList files = rawFiles();
    const QStringList stored = descriptions();
    const int status = desc(1).ST_11019_STATUS;
    ASSERT_EQ(files, QStringList{first + "|first.csv"});
    {
        testsupport::SupportWrites own;
        // The trigger made here refuses updates of ST_11000 but not inserts. The first attach has
        // already inserted the description, so Replace and Delete both reach an update of that row
        // and fail there.
        testsupport::supportExecute(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
        testsupport::supportExecute(QStringLiteral(
            "CREATE TRIGGER T_REFUSE FOR ST_11000 BEFORE UPDATE AS BEGIN EXCEPTION E_REFUSED; END"));
    }

    // The message says what stayed, then the engine's cause.
    const auto said = [&](const QString& stayed) {
        EXPECT_TRUE(errorShown()) << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().startsWith(stayed + QStringLiteral("\r\rCause: ")))
            << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().contains(QLatin1String("refused by the test"))) << msgs.lastText().toStdString();
    };
    msgs.clear();
    attach(1, file(QStringLiteral("second.csv"), "b"));   // Replace: OK
    said(QStringLiteral("The raw file second.csv was not attached: nothing was stored, and the raw file first.csv "
                        "stays attached with the sample's description as it was."));
    // A Replace that left its new file behind would show two rows here; one that had already
    // dropped the old file would show a different id.
    EXPECT_EQ(rawFiles(), files);
    EXPECT_EQ(descriptions(), stored);
    EXPECT_EQ(panel(1).LB_file->text(), first + " <> first.csv");
    EXPECT_EQ(desc(1).ST_11005_FID(), first);

    msgs.clear();
    panel(1).SB_Delete_RAW_FILE->click();   // OK
    said(QStringLiteral("The raw file first.csv was not deleted: nothing was stored, and it stays attached with the "
                        "sample's description as it was."));
    EXPECT_EQ(rawFiles(), files);
    EXPECT_EQ(descriptions(), stored);
    EXPECT_EQ(panel(1).LB_file->text(), first + " <> first.csv");
    // The description in memory and the buttons have to stay as well as the rows. Otherwise the
    // panel would offer no delete for a file that is still stored.
    EXPECT_EQ(desc(1).ST_11005_FID(), first);
    EXPECT_EQ(desc(1).ST_11019_STATUS, status);
    EXPECT_TRUE(panel(1).SB_Delete_RAW_FILE->isEnabled());
}

// A sample holding readings: a new raw file replaces its file only through a
// load of its own; a refused file, or one whose dialog is closed unloaded,
// leaves file, description and readings as they were.
TEST_F(RawDataPageTest, ARawFileAndTheReadingsLoadedFromItChangeTogether)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    // Run twice: the date is still null after the page has been opened and is today's after an
    // import.
    const QString changeDate =
        QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kSeries);
    EXPECT_EQ(rows(changeDate), QStringList{"<null>"}) << "looking moves nothing";
    attach(1, file(QStringLiteral("shift.csv"), kShift));
    // Mask 2 and the semicolon, item 1 in both lists, have to be chosen before the import reads
    // the file.
    chooseMask(1, 1);
    chooseDelimiter(1, 1);
    import(1);
    EXPECT_EQ(rows(changeDate), QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))})
        << "the series' change date";
    const QString first = QString::number(kSeries) + QStringLiteral("0001");
    // Three data lines with three channels make nine readings; the line after END does not count.
    ASSERT_EQ(readingsPerImport(), QStringList{"0|9"});
    const QStringList files = rawFiles();
    const QStringList stored = descriptions();
    ASSERT_EQ(stored.value(0), "2|0|" + first + "|2|2000|2|9");

    const QByteArray captions = "Date;Time;10 nm;25 nm;100 nm\n";
    // The first two files hold no data and are refused before any dialog opens. The third is good
    // and does open the dialog, which then has to be closed without loading.
    const struct {
        const char* name;
        QByteArray raw;
        bool dialog;
    } refused[] = {
        {"a caption row without data", captions, false},
        {"lines of delimiters only", captions + ";;;;\n;;;;\n", false},
        {"a good file whose dialog is closed without loading", kShift, true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        // Armed only where a dialog is due. Without one the timer would fire later, when events
        // are next handled, and report a failure.
        if (c.dialog)
            whenShown<TF_DataLoad>([](TF_DataLoad& d) { d.SB_OK_4000->click(); });
        attach(1, file(QStringLiteral("other.csv"), c.raw));
        EXPECT_EQ(rawFiles(), files);
        EXPECT_EQ(descriptions(), stored);
        EXPECT_EQ(readingsPerImport(), QStringList{"0|9"});
        EXPECT_EQ(panel(1).LB_file->text(), first + " <> shift.csv");
        // The label still shows the nine readings of the earlier load, which belong to the file
        // that stays.
        EXPECT_EQ(panel(1).LB_LOAD_ANZ->text(), "9");
        EXPECT_TRUE(msgs.lastText().startsWith(QLatin1String("other.csv was not attached")))
            << msgs.lastText().toStdString();
    }

    // Loaded: the new file, its description and its readings, the old file gone.
    whenShown<TF_DataLoad>([](TF_DataLoad& d) {
        d.BT_load->click();
        d.SB_OK_4000->click();
    });
    // Since the sample already holds readings, attaching runs the load dialog itself. That is why
    // the step is armed before this call and no import follows it.
    attach(1, file(QStringLiteral("short.csv"), captions + "01.03.2024;08:00:00;1;2;3\n"));
    const QString second = QString::number(kSeries) + QStringLiteral("0002");
    EXPECT_EQ(rawFiles(), QStringList{second + "|short.csv"});
    EXPECT_EQ(rawFileCodes(), QStringList{"0"});
    EXPECT_EQ(descriptions().value(0), "2|0|" + second + "|2|2000|2|3");
    // The three readings of the single data line replace the nine under the same import id; added
    // to them they would make twelve.
    EXPECT_EQ(readingsPerImport(), QStringList{"0|3"});
    EXPECT_EQ(panel(1).LB_file->text(), second + " <> short.csv");
    EXPECT_EQ(panel(1).LB_LOAD_ANZ->text(), "3");
}

TEST_F(RawDataPageTest, TheDelimiterDialogWorksOnItsSample)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    attach(1, file(QStringLiteral("data.csv"), "a"));
    // Set by hand to show which part the dialog changes: the thousands digit is the chosen item
    // plus one and the rest stays. Item 2 turns 2005 into 3005, and item 0 turns that into 1005.
    desc(1).ST_11021_UserMASKTYP = QStringLiteral("2005");

    chooseDelimiter(1, 2);
    EXPECT_EQ(panel(1).BT_OPTIONS->text(), " OPTION > | ");
    EXPECT_EQ(desc(1).DELIMITER, "|");
    EXPECT_EQ(desc(1).ST_11021_UserMASKTYP, "3005");

    // The close box afterwards leaves the choice as it is.
    chooseDelimiter(1, 0);
    EXPECT_EQ(desc(1).DELIMITER, "\t");
    chooseDelimiter(1, -1);
    EXPECT_EQ(desc(1).DELIMITER, "\t");
    EXPECT_EQ(desc(1).ST_11021_UserMASKTYP, "1005");
    EXPECT_EQ(panel(1).BT_OPTIONS->text(), " OPTION > TAB ");
    // A shared setting would have changed the first sample as well.
    EXPECT_EQ(desc(0).ST_11021_UserMASKTYP, "0") << "the other sample keeps its own";

    // The choice reaches ST_11000 with the next save.
    EXPECT_EQ(saveAsWindow(*page, nullptr), kelpo::TabSave::Saved);
    EXPECT_EQ(descriptions().value(0).section('|', 4, 4), "1005");
}

TEST_F(RawDataPageTest, ImportStoresTheReadingsOfItsSampleOnly)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    const QString changeDate =
        QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kSeries);
    EXPECT_EQ(rows(changeDate), QStringList{"<null>"}) << "looking moves nothing";
    attach(1, file(QStringLiteral("shift.csv"), kShift));
    chooseMask(1, 1);
    chooseDelimiter(1, 1);
    import(1);
    EXPECT_EQ(rows(changeDate), QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))})
        << "the series' change date";

    const QString count = desc(1).ST_11060_REM;
    EXPECT_EQ(count, "9");
    // Only the description that changed is written: the first free id.
    EXPECT_EQ(readingsPerImport(), QStringList{"0|9"});
    EXPECT_EQ(descriptions().value(0).section('|', 0, 1), "2|0");
    EXPECT_EQ(descriptions().value(0).section('|', 3, 6), "2|2000|2|9");
    EXPECT_EQ(panel(1).LB_LOAD_STAtus->text(), "2 Loaded");
    EXPECT_EQ(panel(1).LB_LOAD_ANZ->text(), "9");
    // Status 3 follows a load; deleting the raw file further down brings it back to 1.
    EXPECT_EQ(desc(1).ST_11019_STATUS, 3);

    // Sample 1 goes with its import; a new sample's import takes a free id.
    // (Sample 1 never had a description written: it holds no import.)
    {
        testsupport::SupportWrites own;
        TSampleData::delete_Sample(kSeries, 1);
    }
    // Panel and sample no longer run in step from here on: the samples are 2, 3 and 4, so panel 0
    // is sample 2 and panel 2 is the new sample 4.
    storeSamples({{2, 3}, {3, 1}, {4, 3}});
    // Opened anew, so that the panels are built from the stored samples and descriptions.
    open();
    ASSERT_EQ(page->Liste_SampPN.size(), 3u);
    EXPECT_EQ(desc(0).ST_11002_IMID, "0") << "the stored id stays";
    attach(2, file(QStringLiteral("shift4.csv"), kShift));
    chooseMask(2, 1);
    chooseDelimiter(2, 1);
    import(2);
    // Sample 2 keeps id 0, so 1 is the first free one for sample 4, and the nine readings already
    // stored stay untouched.
    EXPECT_EQ(readingsPerImport(), (QStringList{"0|9", "1|9"}));
    EXPECT_EQ(descriptions().value(1).section('|', 0, 1), "4|1");

    // Deleting sample 2's raw file.
    msgs.queueAnswer(1);
    panel(0).SB_Delete_RAW_FILE->click();
    EXPECT_EQ(rawFiles().size(), 2) << "Cancel keeps it";
    // The queued answer is used up, so this click is confirmed. One file remains, that of sample
    // 4.
    panel(0).SB_Delete_RAW_FILE->click();
    EXPECT_EQ(rawFiles().size(), 1);
    EXPECT_EQ(panel(0).LB_file->text(), " <> ");
    EXPECT_EQ(panel(0).LB_FILE_Head->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(desc(0).ST_11019_STATUS, 1);
    EXPECT_FALSE(panel(0).SB_Delete_RAW_FILE->isEnabled());
    EXPECT_FALSE(panel(0).SB_Down_FILE->isEnabled());
    EXPECT_FALSE(panel(0).BT_SET_Value->isEnabled());
    // The description row outlives the file; only its file id becomes null.
    EXPECT_EQ(descriptions().value(0).section('|', 2, 2), "<null>");
}

TEST_F(RawDataPageTest, AFailedImportShowsItsMessageAndChangesNothing)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    QByteArray corrupt = "Head\nDate;Time;10 nm\n";
    corrupt += QByteArray(2 * 1024 * 1024, 'x');
    attach(1, file(QStringLiteral("corrupt.csv"), corrupt));
    chooseMask(1, 1);
    chooseDelimiter(1, 1);
    // Taken after the attach and the two choices, because attaching already writes a description.
    const QStringList before = descriptions();
    msgs.clear();
    // Clicked without an armed step: the file is refused before a dialog opens, and import() would
    // report the missing dialog as a failure.
    panel(1).BT_SET_Value->click();

    // Shown once, by the import.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith(QLatin1String("The raw file cannot be imported: Line 3 is longer than 1 MiB")))
        << msgs.lastText().toStdString();
    EXPECT_EQ(descriptions(), before);
    EXPECT_TRUE(readingsPerImport().isEmpty());
    EXPECT_EQ(panel(1).LB_LOAD_ANZ->text(), "");
}

// A semicolon export imported at the TAB delimiter, then with the counter
// mask: each message says which line was taken as the caption row and what
// it holds, the delimiter used and where to choose another, and the readings
// of the earlier load stay. Semicolon and the file's own mask then load it.
TEST_F(RawDataPageTest, AMisreadFileIsExplainedAndTheStoredReadingsStay)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    const QString changeDate =
        QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kSeries);
    EXPECT_EQ(rows(changeDate), QStringList{"<null>"}) << "looking moves nothing";
    attach(1, file(QStringLiteral("shift.csv"), kShift));
    chooseMask(1, 1);
    chooseDelimiter(1, 1);
    import(1);
    EXPECT_EQ(rows(changeDate), QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))})
        << "the series' change date";
    // Reads whole readings in a fixed order, so a changed time, caption or value shows up where a
    // count would still be nine.
    const auto readings = [this] {
        return rows(QStringLiteral("SELECT ST_11102_IMID, ST_11103_RSID, ST_11116_TIME, ST_11130_CAPTION, "
                                   "ST_11150_VALUE FROM ST_11100 WHERE ST_11101_MID = %1 ORDER BY 1, 2")
                        .arg(kSeries));
    };
    const QStringList stored = readings();
    ASSERT_EQ(stored.size(), 9);
    // The first channel of the first data line: the file's 1,5 is stored with a point, under the
    // caption "10 nm" and the line's own date and time.
    EXPECT_EQ(stored.value(0), "0|1|01.03.2024 08:00:00|10 nm|1.5");
    const QStringList described = descriptions();

    // The member dialog tells whether the load dialog is expected to open, and said lists passages
    // that the message must contain, so the text between them is left open.
    struct Attempt {
        const char* name;
        int mask;
        int delimiter;
        bool dialog;
        QStringList said;
    };
    const QString kept = QStringLiteral("Nothing was loaded; the readings stored before stay.");
    // The file holds no TAB, so at that delimiter a line stays in one piece. The first attempt
    // gets as far as the dialog, while the second is refused before it.
    const Attempt attempts[] = {
        {"the TAB delimiter", 1, 0, true,
         {"Line 4 was taken as the caption row: \"Date;Time;10 nm;25 nm;100 nm\".",
          "line 5, begins with \"01.03.2024;08:00:00;1,5;2;3\"", "split at the delimiter TAB",
          "choose it with the button \"OPTION > TAB\" of the sample's panel", kept}},
        {"the counter mask", 0, 0, false,
         {"Line 1 is not a line of the counter export that the import mask reads: it holds \"Instrument;PC-16\"",
          "The caption row is the import mask's own, \"Date Time Count\"",
          "split at the delimiter TAB. Choose another import mask, or another delimiter with the button "
          "\"OPTION > TAB\" of the sample's panel",
          kept}},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        chooseMask(1, a.mask);
        chooseDelimiter(1, a.delimiter);
        // Cleared after mask and delimiter are chosen, so that only what the import says is
        // counted.
        msgs.clear();
        // The step sets these through references while the click below is still running. Where no
        // dialog opens, offered stays false, so one check covers both attempts.
        bool shown = false, offered = false;
        if (a.dialog)
            whenShown<TF_DataLoad>([&](TF_DataLoad& d) {
                shown = true;
                offered = d.BT_load->isEnabled();
                d.SB_OK_4000->click();
            });
        panel(1).BT_SET_Value->click();
        EXPECT_EQ(shown, a.dialog);
        EXPECT_FALSE(offered) << "the load is not offered";
        ASSERT_EQ(msgs.shown.size(), 1);
        for (const QString& part : a.said)
            EXPECT_TRUE(msgs.lastText().contains(part)) << msgs.lastText().toStdString() << "\nlacks: "
                                                        << part.toStdString();
        EXPECT_EQ(msgs.shown[0].buttons, QStringList{"OK"});
        EXPECT_EQ(readings(), stored);
        EXPECT_EQ(descriptions(), described);
    }

    // Where the message pointed: the file loads anew.
    chooseMask(1, 1);
    chooseDelimiter(1, 1);
    msgs.clear();
    import(1);
    EXPECT_TRUE(msgs.lastText().startsWith("9 readings of sample")) << msgs.lastText().toStdString();
    // The comparison includes the reading ids, so the new load must replace the old rows one for
    // one. Rows added to them would make eighteen.
    EXPECT_EQ(readings(), stored);
}

// The tab as the user sees it: imported, file attached, no masks. The
// picture goes to $KELPO_TEST_ARTIFACTS/rawdata_tab.png.
TEST_F(RawDataPageTest, ThreePanelsInTheirThreeStates)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open(560);
    attach(0, file(QStringLiteral("shift.csv"), kShift));
    chooseMask(0, 1);
    chooseDelimiter(0, 1);
    import(0);
    // Attached but not imported, which is the second of the three states; the device of panel 2
    // has no masks and gives the third.
    attach(1, file(QStringLiteral("second_device_export.csv"), kShift));
    page->resize(1180, 560);
    // Carries out the layout for the new size before the page is drawn into the picture.
    QApplication::processEvents();

    EXPECT_EQ(panel(0).LB_LOAD_STAtus->text(), "2 Loaded");
    EXPECT_TRUE(panel(1).BT_SET_Value->isEnabled());
    EXPECT_FALSE(panel(2).BT_SET_Value->isEnabled());
    const QImage picture = page->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    // Without the variable nothing is written, and the test still checks that the page can be
    // drawn.
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        EXPECT_TRUE(picture.save(artifacts + QStringLiteral("/rawdata_tab.png")));
    }
}

TEST_F(RawDataPageTest, MaskNamesStayWholeWhenAFileIsAttachedToTheShownTab)
{
    storeSamples({{1, 3}, {2, 3}, {3, 1}});
    open();
    page->resize(1400, 600);
    // The page is shown and its events handled first, so that the buttons have the widths of a
    // real layout.
    page->show();
    QApplication::processEvents();
    // The size hint is the width a button needs for its whole text; anything narrower would cut
    // the mask's name short.
    auto whole = [this](const char* when) {
        for (int i = 0; i < 3; ++i)
            for (QRadioButton* b : panel(i).RG_MASK->buttons())
                EXPECT_GE(b->width(), b->sizeHint().width()) << when << ", sample " << i << ": "
                                                             << b->text().toStdString();
    };
    whole("shown");
    // Attaching changes labels and buttons of the panel, so the widths are measured again after
    // the events that follow.
    attach(0, file(QStringLiteral("shift.csv"), kShift));
    QApplication::processEvents();
    whole("attached");
}

} // namespace
