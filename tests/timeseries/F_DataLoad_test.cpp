/*
 * Exercises the import preview and load in two ways. Some tests open a TRawImport on bytes in
 * memory and build a TF_DataLoad on it, to check the grid, colours, warnings and enabled buttons.
 * The others go through ImportRawFile, which blocks while its modal dialog is open, so the clicks
 * are queued with whenShown before the call. What a load did is then read from three places: the
 * description passed in, the last message, and the rows of ST_11100. The last test also kills an
 * import in another process and checks the index entries before and after the next attach.
 */
#include "timeseries/F_DataLoad.h"

#include "timeseries/ImpDescData.h"
#include "timeseries/RawPreviewModel.h"
#include "tests/support/OwnLockFolder.h"
#include "tests/support/IndexNodes.h"
#include "tests/support/QtPrinters.h"
#include "tests/timeseries/ImportTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace importtest;

namespace {

// Adds two helpers to the series database fixture: one drives a modal dialog from inside its own
// event loop, the other keeps a picture of a window.
class DataLoadTest : public seriesdb::SeriesDbTest {
protected:
    // Runs `step` on the import dialog once ImportRawFile shows it, then closes it.
    static void whenShown(std::function<void(TF_DataLoad&)> step)
    {
        // A zero timer runs only once an event loop turns, which here is the loop of the modal
        // dialog that ImportRawFile opens. whenShown therefore has to be called before
        // ImportRawFile. The step is captured by value because whenShown has returned by then;
        // locals that a step holds by reference must outlive the ImportRawFile call.
        QTimer::singleShot(0, [step] {
            auto* dialog = qobject_cast<TF_DataLoad*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no import dialog";
                return;
            }
            // The step runs before the closing click, so it can still read labels of the dialog.
            // Values needed afterwards have to be copied out, as the dialog belongs to
            // ImportRawFile.
            step(*dialog);
            dialog->SB_OK_4000->click();
        });
    }

    static void saveGrab(QWidget& w, const QString& name)
    {
        // On a real X11 screen the whole screen is taken, window 0 being the root window. On other
        // platforms, such as offscreen, the widget renders itself.
        QImage picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        else
            picture = w.grab().toImage();
        EXPECT_FALSE(picture.isNull());
        // The picture is written only when KELPO_TEST_ARTIFACTS names a folder; without it the
        // grab still has to succeed.
        const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
        if (!artifacts.isEmpty()) {
            QDir().mkpath(artifacts);
            EXPECT_TRUE(picture.save(artifacts + QLatin1Char('/') + name));
        }
    }
};

TEST_F(DataLoadTest, ALargeFileIsPreviewedWithoutAWidgetPerCell)
{
    QByteArray raw = "Head line\nDate;Time;10 nm;25 nm;100 nm\n";
    for (int i = 0; i < 100000; ++i)
        raw += "01.03.2024;08:00:00;" + QByteArray::number(i) + ";2;3\n";
    TRawImport imp;
    ASSERT_EQ(imp.open(description(mask(QStringLiteral("shift_mask.xml"))), raw), 0);
    TF_DataLoad dialog(imp, QStringLiteral("  ....  "));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));

    // Grid row 0 holds the column numbers, row 1 the captions, and the readings follow from row 2.
    // The 100000 readings thus give 100002 rows, and row 100001 shows i = 99999. The head line is
    // not in the grid but in Memo1, and the line end that closes the file adds no row.
    const QAbstractItemModel* model = dialog.StrDataGrid->model();
    EXPECT_EQ(model->rowCount(), 100002);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("10 nm"));
    EXPECT_EQ(model->index(100001, 2).data().toString(), QStringLiteral("99999"));
    dialog.StrDataGrid->scrollToBottom();
    // Lets the grid handle the scroll and paint its last rows before the widgets are counted. One
    // widget per cell would make about 500000 of them, so a limit of 100 leaves room for the
    // dialog's own controls only.
    QTest::qWait(20);
    EXPECT_LT(dialog.findChildren<QWidget*>().size(), 100);
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Head line"));
    EXPECT_EQ(dialog.LB_colValue->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog.StrDataGrid->columnWidth(0), 125);
    EXPECT_TRUE(dialog.BT_load->isEnabled());
    EXPECT_TRUE(dialog.LB_warn->isHidden());
}

TEST_F(DataLoadTest, ColumnsBeyondTheMaskAreBlueAndTheLoadIsOff)
{
    TRawImport imp;
    // Seven columns meet a mask that knows five. The import still opens with 0, and the mismatch
    // comes as a notice.
    ASSERT_EQ(imp.open(description(mask(QStringLiteral("shift_mask.xml"))),
                       "Date;Time;A;B;C;D;E\n01.03.2024;08:00:00;1;2;3;4;5\n"),
              0);
    EXPECT_TRUE(imp.notices().value(0).startsWith(QStringLiteral("Is this the right mask ? Please controll the Data !  5\n")));
    TF_DataLoad dialog(imp, QStringLiteral("  ....  "));
    const QColor blue(0, 0, 255);
    for (int col = 0; col < 7; ++col) {
        SCOPED_TRACE(col);
        // Columns 0 to 4 have no colour of their own, which the model reports as an invalid
        // QColor; columns 5 and 6 are blue.
        EXPECT_EQ(dialog.model()->columnColor(col), col >= 5 ? blue : QColor());
        // A default QBrush has the colour black, so black here means that the model sets no
        // background for the cell, not that it is painted black.
        EXPECT_EQ(dialog.model()->index(2, col).data(Qt::BackgroundRole).value<QBrush>().color(),
                  col >= 5 ? blue : QColor(Qt::black));
    }
    EXPECT_FALSE(dialog.BT_load->isEnabled());
    dialog.show();
    saveGrab(dialog, QStringLiteral("data_load_columns.png"));

    TRawImport wrong;
    // The text "abc" in the date column makes open return 11 rather than 0. The dialog is still
    // built on the failed import, so that the user sees the data together with the reason.
    ASSERT_EQ(wrong.open(description(mask(QStringLiteral("shift_mask.xml"))),
                         "Date;Time;A;B;C\nabc;08:00:00;1;2;3\n"),
              11);
    TF_DataLoad shown(wrong, QStringLiteral("  ....  "));
    // This dialog is never shown, so isVisible would be false for its children whatever their
    // state. isHidden tells whether the label itself was hidden.
    EXPECT_FALSE(shown.LB_warn->isHidden());
    EXPECT_EQ(shown.LB_warn->toolTip(), wrong.message()) << "what the check found, while the preview is open";
    // Shown in the window, not only as a tool tip.
    EXPECT_FALSE(shown.LB_why->isHidden());
    EXPECT_EQ(shown.LB_why->text(), wrong.message());
    EXPECT_TRUE(shown.LB_why->text().contains("the button \"OPTION > ;\" of the sample's panel"));
    // The first dialog has only a notice about its columns, not a failed check: its load is off as
    // well, but the reason label stays hidden.
    EXPECT_TRUE(dialog.LB_why->isHidden());
    EXPECT_FALSE(shown.BT_load->isEnabled());
}

TEST_F(DataLoadTest, ALoadLeavesItsOutcomeInTheDescription)
{
    TImpDescData d = description(mask(QStringLiteral("shift_mask.xml")));
    // A load leaves "2" here too, so this field cannot tell the old outcome from a new one. The
    // count (12 against 9) and the head text can.
    d.ST_11030_LoadSuccess = QStringLiteral("2");
    d.ST_11060_REM = QStringLiteral("12");
    d.ST_11070_Imp_Head = QStringLiteral("old head");

    // Closed without a load: the previous outcome stays.
    QString before;
    whenShown([&](TF_DataLoad& dialog) { before = dialog.L_store->text(); });
    EXPECT_EQ(ImportRawFile(d, fixture(QStringLiteral("shift.csv"))), 0);
    EXPECT_EQ(before, QStringLiteral("12"));
    EXPECT_EQ(QStringList({d.ST_11030_LoadSuccess, d.ST_11060_REM, d.ST_11070_Imp_Head, d.ErrorMeld}),
              QStringList({"2", "12", "old head", "Success"}));

    d.ST_11003_NAME = QStringLiteral("Filter A");
    whenShown([&](TF_DataLoad& dialog) {
        // Only a press is sent, without a release, so the format has to change on the press
        // itself. The German format is chosen again before the load.
        QTest::mousePress(dialog.CB_ENG, Qt::LeftButton);
        EXPECT_TRUE(dialog.CB_ENG->isChecked());
        EXPECT_FALSE(dialog.CB_GER->isChecked());
        EXPECT_EQ(msgs.lastText(), QStringLiteral("A new Dateformat is now in using 1"));
        QTest::mousePress(dialog.CB_GER, Qt::LeftButton);
        EXPECT_TRUE(dialog.CB_GER->isChecked());
        EXPECT_EQ(dialog.LB_VWDATE->text(), QStringLiteral("DD.MM.YYYY"));
        dialog.BT_load->click();
        EXPECT_EQ(dialog.L_store->text(), QStringLiteral("9"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("9 readings of sample Filter A stored (series 7, import 0, lines 5 "
                                                  "to 7 of the file)."));
        // Gives the dialog time to repaint after the load, since on X11 the picture is taken from
        // the screen.
        QTest::qWait(200);
        saveGrab(dialog, QStringLiteral("data_load.png"));
    });
    EXPECT_EQ(ImportRawFile(d, fixture(QStringLiteral("shift.csv"))), 0);
    EXPECT_EQ(d.ST_11030_LoadSuccess, QStringLiteral("2"));
    EXPECT_EQ(d.ST_11060_REM, QStringLiteral("9"));
    EXPECT_EQ(d.ST_11019_STATUS, 3);
    EXPECT_EQ(d.ST_11070_Imp_Head, QStringLiteral("Instrument;PC-16\nOperator;demo\n"));
    EXPECT_EQ(d.ErrorMeld, QStringLiteral("Success"));
    EXPECT_TRUE(d.IMIDClaimed);
    EXPECT_EQ(seriesdb::count("SELECT COUNT(*) FROM ST_11100 WHERE ST_11101_MID = 7"), 9);
}

TEST_F(DataLoadTest, EveryCommonLineEndEndsOneLine)
{
    const QList<QByteArray> lines = fixture(QStringLiteral("shift.csv")).split('\n');
    const QString base = mask(QStringLiteral("shift_mask.xml"));
    struct Rule {
        const char* name;
        QString mask;
    };
    const Rule rules[] = {{"caption by its text", base},
                          {"caption after the empty line", withElement(base, "CAPFIND", "3")},
                          {"caption by its line index", withElement(withElement(base, "CAPFIND", "1"), "CAPROW", "3")}};
    struct End {
        const char* name;
        QByteArray bytes;
    };
    const End ends[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}, {"LF CR", "\n\r"}, {"CR CR LF", "\r\r\n"}};
    for (const End& e : ends) {
        QByteArray raw;
        // Splitting leaves an empty element after the last line end. Only that one is dropped,
        // recognised by its address; an empty line inside the file has to stay, because one rule
        // looks for it and the line numbers count it. Any CR of the fixture is removed first, so
        // that the chosen end stands alone.
        for (const QByteArray& l : lines)
            if (!l.isEmpty() || &l != &lines.last())
                raw += QByteArray(l).replace("\r", "") + e.bytes;
        for (const Rule& r : rules) {
            SCOPED_TRACE(std::string(e.name) + ", " + r.name);
            // Clears the rows of the round before, so that the values compared below can only come
            // from this load.
            seriesdb::exec(QStringLiteral("DELETE FROM ST_11100"));
            msgs.clear();
            TImpDescData d = description(r.mask);
            QString stored;
            whenShown([&](TF_DataLoad& dialog) {
                dialog.BT_load->click();
                stored = dialog.L_store->text();
            });
            EXPECT_EQ(ImportRawFile(d, raw), 0) << d.ErrorMeld.toStdString();
            EXPECT_EQ(stored, QStringLiteral("9"));
            EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("9 readings of sample 1 stored"))) << msgs.lastText().toStdString();
            EXPECT_TRUE(msgs.lastText().endsWith(QStringLiteral("lines 5 to 7 of the file)."))) << msgs.lastText().toStdString();
            EXPECT_EQ(d.ST_11070_Imp_Head, QStringLiteral("Instrument;PC-16\nOperator;demo\n"));
            EXPECT_EQ(seriesdb::column(QStringLiteral("SELECT ST_11150_VALUE FROM ST_11100 ORDER BY ST_11103_RSID")),
                      QVariantList({1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
        }
    }
}

// A file joined from several sources or edited on another system: its
// first line ends one way and the lines after it another, or every line its
// own way. Each line is read by its own end, the pairs LF CR and CR CR LF
// being one end each, so every reading is stored.
TEST_F(DataLoadTest, LinesWhoseEndsChangeAreEachRead)
{
    QList<QByteArray> lines = fixture(QStringLiteral("shift.csv")).replace("\r", "").split('\n');
    // Drops the empty element after the last line end, which would otherwise become an extra line.
    lines.removeLast();
    struct End {
        const char* name;
        QByteArray bytes;
    };
    const End ends[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}, {"LF CR", "\n\r"}, {"CR CR LF", "\r\r\n"}};
    struct Mix {
        std::string name;
        QByteArray raw;
    };
    std::vector<Mix> mixes;
    for (const End& first : ends)
        for (const End& later : ends) {
            // Equal ends are left to the test above. The 5 by 4 remaining pairs and the file with
            // changing ends make 21 mixes, each run under both rules.
            if (&first == &later)
                continue;
            Mix m{std::string(first.name) + ", then " + later.name, {}};
            for (qsizetype i = 0; i < lines.size(); ++i)
                m.raw += lines[i] + (i == 0 ? first.bytes : later.bytes);
            mixes.push_back(m);
        }
    Mix each{"every line its own end", {}};
    for (qsizetype i = 0; i < lines.size(); ++i)
        each.raw += lines[i] + ends[i % 5].bytes;
    mixes.push_back(each);

    const QString base = mask(QStringLiteral("shift_mask.xml"));
    const std::pair<const char*, QString> rules[] = {{"caption by its text", base},
                                                     {"caption after the empty line", withElement(base, "CAPFIND", "3")}};
    for (const Mix& m : mixes) {
        for (const auto& [rule, maskXml] : rules) {
            SCOPED_TRACE(m.name + ", " + rule);
            seriesdb::exec(QStringLiteral("DELETE FROM ST_11100"));
            msgs.clear();
            TImpDescData d = description(maskXml);
            whenShown([](TF_DataLoad& dialog) { dialog.BT_load->click(); });
            EXPECT_EQ(ImportRawFile(d, m.raw), 0) << d.ErrorMeld.toStdString();
            EXPECT_EQ(msgs.lastText(), QStringLiteral("9 readings of sample 1 stored (series 7, import 0, lines 5 to 7 "
                                                      "of the file)."));
            EXPECT_EQ(d.ST_11070_Imp_Head, QStringLiteral("Instrument;PC-16\nOperator;demo\n"));
            EXPECT_EQ(seriesdb::column(QStringLiteral("SELECT ST_11150_VALUE FROM ST_11100 ORDER BY ST_11103_RSID")),
                      QVariantList({1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
        }
    }
}

TEST_F(DataLoadTest, ALineWithValuesBeyondTheCaptionRowIsRefusedByItsNumber)
{
    // Five values, and the loop adds 49995 more, which makes the 50000 that the message has to
    // name. The line is the third of its file, after the caption and one good reading line.
    QByteArray many = "01.03.2024;08:00:01;4;5;6";
    for (int i = 0; i < 49995; ++i)
        many += ";" + QByteArray::number(i);
    struct Case {
        const char* name;
        QByteArray raw;
        QString said;
        int stored;
    };
    // A refused file leaves the two readings of the earlier load. The accepted one replaces them,
    // giving 6 and not 8; its second reading line also ends in a blank value, which does not count
    // as a sixth column.
    const Case cases[] = {
        {"50,000 values under 5 captions",
         "Date;Time;10 nm;25 nm;100 nm\n01.03.2024;08:00:00;1;2;3\n" + many + "\n01.03.2024;08:00:02;7;8;9\n",
         QStringLiteral("Line 3 holds 50000 values, more than the 5 columns of the caption row. Nothing was "
                        "loaded; the readings stored before stay."),
         2},
        {"one value too many", "Date;Time;10 nm;25 nm;100 nm\n01.03.2024;08:00:00;1;2;3;4\n",
         QStringLiteral("Line 2 holds 6 values, more than the 5 columns of the caption row. Nothing was loaded; "
                        "the readings stored before stay."),
         2},
        {"a delimiter that ends the line adds no value",
         "Date;Time;10 nm;25 nm;100 nm\n01.03.2024;08:00:00;1;2;3;\n01.03.2024;08:00:01;4;5;6; ;\n",
         QStringLiteral("6 readings of sample 1 stored"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Readings of an earlier load of the same import.
        seriesdb::exec(QStringLiteral("DELETE FROM ST_11100"));
        TImpDescData d = description(mask(QStringLiteral("shift_mask.xml")));
        whenShown([](TF_DataLoad& dialog) { dialog.BT_load->click(); });
        // The third value is left empty, so this load stores two readings with a value. That
        // number differs from what the first good line of a refused file would give, 3, so a
        // partial load would be noticed.
        ASSERT_EQ(ImportRawFile(d, "Date;Time;10 nm;25 nm;100 nm\n01.03.2024;07:00:00;1;2;\n"), 0);
        msgs.clear();
        whenShown([](TF_DataLoad& dialog) { dialog.BT_load->click(); });
        // A refusal is told by the message; the return value is 0 as after a load.
        EXPECT_EQ(ImportRawFile(d, c.raw), 0) << d.ErrorMeld.toStdString();
        EXPECT_TRUE(msgs.lastText().startsWith(c.said)) << msgs.lastText().toStdString();
        EXPECT_EQ(seriesdb::count(QStringLiteral("SELECT COUNT(*) FROM ST_11100 WHERE ST_11101_MID = 7 AND "
                                                 "ST_11150_VALUE IS NOT NULL")),
                  c.stored);
    }
}


// An import killed halfway (before its commit) leaves its mark, and the
// engine keeps index entries of readings it never stored: the next attach
// rebuilds the readings' indexes before anything reads them, so that each
// holds an entry per stored reading and no more, and removes the mark; the
// next import of the file stores its readings.
TEST_F(DataLoadTest, TheAttachAfterAKilledImportRebuildsWhatTheKillLeft)
{
    // One reading line per second: 20000 seconds end at 05:33:19, so every line has its own time
    // stamp within one day. Three channels make 60000 readings.
    constexpr int kLines = 20000;
    // A shift whose first channel counts from `first`.
    const auto shift = [](int first) {
        QByteArray raw = "Instrument;PC-16\n\n\nDate;Time;10 nm;25 nm;100 nm\n";
        for (int i = 0; i < kLines; ++i)
            raw += QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(i).toString("dd.MM.yyyy;HH:mm:ss").toLatin1() +
                   ";" + QByteArray::number(first + i) + ";2;3\n";
        return raw;
    };
    const QByteArray raw = shift(1);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("KELPO_HOME");
    // The marks of interrupted writes are looked for below this folder, so a folder of its own
    // keeps them apart from others. The guard puts the old value back even when an ASSERT leaves
    // the test early.
    qputenv("KELPO_HOME", home.path().toUtf8());
    const auto putBack = qScopeGuard([&] { qputenv("KELPO_HOME", oldHome); });
    const QDir temporary(home.path() + "/Temporary");
    const QStringList marks{"KelpoBulkWrite.*"};
    const QString rawFile = home.filePath("shift.csv"), maskFile = home.filePath("mask.xml");
    // The import to be killed runs in another process and needs its data and mask as files. Each
    // QFile closes at the end of its round, so the bytes are written out before the helper starts.
    for (const auto& [path, bytes] : {std::pair{rawFile, raw}, std::pair{maskFile, fixture("shift_mask.xml")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

    // A shift stored, then a corrected file loaded in its place and killed halfway.
    TImpDescData d = description(mask(QStringLiteral("shift_mask.xml")));
    whenShown([](TF_DataLoad& dialog) { dialog.BT_load->click(); });
    ASSERT_EQ(ImportRawFile(d, shift(0)), 0) << d.ErrorMeld.toStdString();
    const QStringList before = readings();
    ASSERT_EQ(before.size(), 3 * kLines);
    // Closes this attachment, so that the connect after the kill is a new attach, which is what
    // triggers the repair.
    NDM->disconnect();
    QProcess killed;
    testsupport::giveOwnLockFolder(killed, QFileInfo(db.path()).absolutePath());
    killed.start(QCoreApplication::applicationDirPath() + "/test_helper_killed_import",
                 {db.path(), maskFile, rawFile, "7", "1", QString::number(kLines / 2)});
    ASSERT_TRUE(killed.waitForFinished(120000));
    // A helper that ended by itself, even with an error code, would be a normal exit. Only a crash
    // exit shows that the import was really cut off.
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    EXPECT_EQ(temporary.entryList(marks, QDir::Files | QDir::Hidden).size(), 1);
    // Entries of readings that are not stored.
    const QMap<QString, int> left = testsupport::indexNodes(db.path(), "ST_11100");
    // The stored readings account for 60000 entries in each of the two indexes, 120000 together.
    // Anything above that belongs to readings never committed. Without such leftovers the rebuild
    // below would prove nothing.
    EXPECT_GT(left.value("IX_ST_11100_TIME") + left.value("PK_ST_11100"), 2 * 3 * kLines);

    NDM->IBDb1.connect();
    EXPECT_EQ(temporary.entryList(marks, QDir::Files | QDir::Hidden), QStringList());
    // The entries are counted in the database file, so it is closed first.
    NDM->disconnect();
    const QMap<QString, int> one{{"IX_ST_11100_TIME", 3 * kLines}, {"PK_ST_11100", 3 * kLines}};
    EXPECT_EQ(testsupport::indexNodes(db.path(), "ST_11100"), one);
    NDM->IBDb1.connect();
    // The killed load was never committed, so the readings of the first file are still there
    // unchanged.
    EXPECT_EQ(readings(), before);

    whenShown([](TF_DataLoad& dialog) { dialog.BT_load->click(); });
    ASSERT_EQ(ImportRawFile(d, raw), 0) << d.ErrorMeld.toStdString();
    EXPECT_TRUE(msgs.lastText().startsWith(QString("%1 readings of sample 1 stored").arg(3 * kLines)))
        << msgs.lastText().toStdString();
    const QStringList stored = readings();
    ASSERT_EQ(stored.size(), before.size());
    // The first reading's value is the corrected file's.
    EXPECT_EQ(before.first().section('|', 8, 8), "0");
    // Field 8, counted from zero, is the value: 0 in the first file and 1 in the corrected one.
    // The fields on either side of it have to be the same.
    EXPECT_EQ(stored.first(), before.first().section('|', 0, 7) + "|1|" + before.first().section('|', 9));
    // The two files differ only in the first channel, so a last reading from one of the constant
    // channels is the same in both.
    EXPECT_EQ(stored.last(), before.last());
    EXPECT_EQ(temporary.entryList(marks, QDir::Files | QDir::Hidden), QStringList());
    NDM->disconnect();
    EXPECT_EQ(testsupport::indexNodes(db.path(), "ST_11100"), one);
    // Leaves the connection open again, as the test found it.
    NDM->IBDb1.connect();
}

} // namespace
