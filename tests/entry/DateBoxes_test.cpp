// Date boxes through the entry window on a fixture series: a date typed
// into a date box is stored as typed, a night shift ends on the next day's
// date, a stop before its start is refused by the commit of every page that
// holds both, one command says a fault once, and a pasted date with
// slashes is taken only where it cannot be read month first.
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DateBoxesTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501062;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(fresh());
    }

    void fresh()
    {
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        msgs.clear();
    }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    static QStringList stored(QString sql)
    {
        return testsupport::queryRows(sql.replace('?', QString::number(kSeries)));
    }

    // Messages shown, questions left out, one per line.
    std::string shown() const
    {
        QStringList out;
        for (const auto& m : msgs.shown)
            if (m.buttons.size() < 2)
                out << m.text;
        return out.join('\n').toStdString();
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // A click into a box and its whole value typed over, as a user would:
    // every key to the part that holds the focus.
    static void typeOver(QWidget* box, const QString& keys)
    {
        QWidget* first = box->findChildren<QLineEdit*>().value(0, nullptr);
        QTest::mouseClick(first ? static_cast<QWidget*>(first) : box, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
};

} // namespace

// The activity's stop date typed (the calendar not opened) is stored as
// typed: a night shift from 22:00 ends at 06:00 of the next day. The
// copies of the activity's times on its sample points follow in the same
// save, as a sample's times follow to its points.
TEST_F(DateBoxesTest, ATypedStopDateIsStoredAsTypedAndThePointsFollow)
{
    const QString points = QStringLiteral(
        "SELECT ST_3104_AID_LINK_RID || '|' || COALESCE(ST_3125_AC_TIMESTART || '|' || ST_3126_AC_TIMESTOP, '-') "
        "FROM ST_3100 WHERE ST_3101_MID = ? ORDER BY ST_3104_AID_LINK_RID");
    ASSERT_EQ(stored(points), (QStringList{"1|-", "2|-", "3|-", "4|-"}));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    ASSERT_EQ(child<QLabel>("L_5005_lfdnr")->text(), "1");
    typeOver(child<QWidget>("TE_5025"), "220000");
    typeOver(child<QWidget>("DTP_5026"), "02032025");
    typeOver(child<QWidget>("TE_5026"), "060000");
    ctrlS();
    settle();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(child<QLineEdit>("E_5027")->text(), "08:00:00");
    EXPECT_EQ(stored("SELECT ST_5025_AC_TIME_START || '|' || ST_5026_AC_TIME_STOP FROM ST_5000 WHERE ST_5001_MID = ? "
                     "AND ST_5005_AID = 1"),
              QStringList{"2025-03-01 22:00:00.0000|2025-03-02 06:00:00.0000"});
    // Each point holds its activity's times; link 3's activity is none.
    EXPECT_EQ(stored(points),
              (QStringList{"1|2025-03-01 22:00:00.0000|2025-03-02 06:00:00.0000",
                           "2|2025-03-01 09:00:00.0000|2025-03-01 09:30:00.0000", "3|-",
                           "4|2025-03-01 22:00:00.0000|2025-03-02 06:00:00.0000"}));
}

// A stop before its start is no measurement: the commit of every page that
// holds a start and a stop refuses it, OK and Ctrl+S alike, with one
// message naming both fields; nothing is stored, and leaving the box
// afterwards says nothing again.
TEST_F(DateBoxesTest, AStopBeforeItsStartIsRefusedOnEveryPageNamingBothFields)
{
    using T = TTreeMaker;
    struct Page {
        const char* what;
        int node;
        const char* box;    // typed over
        const char* keys;
        const char* ok;
        const char* startLabel;
        const char* stopLabel;
        QString stop;       // the stop the message names
        QString start;
        QString stored;     // the stop column of the row
        QString value;      // as it stays
    };
    const std::vector<Page> pages{
        {"sample, stop date", T::kSamples, "DTP_3015", "28022025", "SB_OK_3000", "L_3014", "L_3015",
         "28.02.2025 10:00:00", "01.03.2025 08:00:00",
         "SELECT ST_3015_SAMP_STOP FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1",
         "01.03.2025 10:00:00"},
        {"activity, stop time", T::kActivities, "TE_5026", "070000", "sb_ok_5000", "L_5025", "L_5026",
         "01.03.2025 07:00:00", "01.03.2025 08:00:00",
         "SELECT ST_5026_AC_TIME_STOP FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = 1",
         "01.03.2025 08:30:00"},
        {"worker time, end time", T::kWorkerTimes, "TE_5821", "1100", "SB_OK_5800", "L_5820", "L_5821",
         "01.03.2025 11:00:00", "01.03.2025 12:01:00",
         "SELECT ST_5821_WORK_END FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND ST_5809_RID = 1",
         "01.03.2025 13:01:00"},
        {"measure, end date", T::kRmm, "DTP_4016", "28022025", "SB_OK_4000", "L_4015", "L_4016",
         "28.02.2025 11:01:00", "01.03.2025 08:01:00",
         "SELECT ST_4016_RRM_END FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4003_LID = 1 AND ST_4004_LCID = 1",
         "01.03.2025 11:01:00"},
    };
    const std::vector<std::pair<const char*, std::function<void(const Page&)>>> commands{
        {"OK", [&](const Page& p) { QTest::mouseClick(child<QAbstractButton>(p.ok), Qt::LeftButton); }},
        {"Ctrl+S", [&](const Page&) { ctrlS(); }},
    };
    for (const Page& p : pages) {
        for (const auto& [command, run] : commands) {
            SCOPED_TRACE(std::string(p.what) + ", " + command);
            ASSERT_NO_FATAL_FAILURE(fresh());
            // A device, so that only the times decide the sample's commit.
            testsupport::supportExecute(
                QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 WHERE "
                               "ST_0801_IID = 1) WHERE ST_3001_MID = %1")
                    .arg(kSeries));
            ASSERT_NO_FATAL_FAILURE(choose(p.node));
            typeOver(child<QWidget>(p.box), QString::fromLatin1(p.keys));
            msgs.clear();
            run(p);
            settle();
            const QString expected =
                QStringLiteral("The stop date lies before the start date: \"%1\" %2, \"%3\" %4. A stop after "
                               "midnight takes the next day's date.")
                    .arg(child<QLabel>(p.stopLabel)->text().trimmed(), p.stop,
                         child<QLabel>(p.startLabel)->text().trimmed(), p.start);
            EXPECT_EQ(shown(), expected.toStdString());
            EXPECT_EQ(stored(p.stored), QStringList{p.value});
            // Left unchanged: nothing is said again.
            msgs.clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            EXPECT_EQ(shown(), "");
        }
    }
}

// One command says a fault once: emptying the series' begin date and
// saving says so once, and leaving the box unchanged afterwards says
// nothing.
TEST_F(DateBoxesTest, OneCommandSaysAFaultOnce)
{
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMeasurement));
    auto* begin = child<QWidget>("DE_0042");
    QTest::mouseClick(begin->findChild<QLineEdit*>("edtag"), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    msgs.clear();
    ctrlS();
    settle();
    EXPECT_EQ(shown(), kelpo::EntryPage::message(73).toStdString());
    msgs.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(stored("SELECT ST_0042_DATE_BEGIN FROM ST_0000 WHERE ST_0001_MEASUREID = ?"),
              QStringList{"01.03.2025"});
}

// A date pasted as dd/mm/yyyy is taken only where it cannot be read month
// first; otherwise it is refused naming the field and the forms taken, and
// the stored date stays.
TEST_F(DateBoxesTest, ASlashedDateIsPastedOnlyWhereItCannotBeReadMonthFirst)
{
    const QString date = QStringLiteral(
        "SELECT ST_3006_MEASDATE FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1");
    testsupport::supportExecute(
        QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 WHERE "
                       "ST_0801_IID = 1) WHERE ST_3001_MID = %1")
            .arg(kSeries));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamples));
    auto* box = child<QWidget>("DE_3006");
    auto paste = [&](const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::mouseClick(box->findChild<QLineEdit*>("edtag"), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        ctrlS();
        settle();
    };
    paste(QStringLiteral("13/06/2025"));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(stored(date), QStringList{"13.06.2025"});

    msgs.clear();
    paste(QStringLiteral("06/07/2025"));
    EXPECT_EQ(shown(), QStringLiteral("\"%1\" does not take \"06/07/2025\": it takes a date as dd.mm.yyyy (day, "
                                      "month, year), yyyy-mm-dd, or dd/mm/yyyy with a day above 12. The field keeps "
                                      "what it showed.")
                           .arg(child<QLabel>("L_3006")->text().trimmed())
                           .toStdString());
    EXPECT_EQ(stored(date), QStringList{"13.06.2025"});
}

// A record longer than a day: the duration shown is stored as the duration
// form counted from 30.12.1899 and shown back after a restart. The working
// time of a worker's period is a time of day in the database: a period of
// a day or more is refused naming the field, and nothing of it is stored.
TEST_F(DateBoxesTest, ADurationOfMoreThanADayIsStoredAndShownBackOrRefusedByName)
{
    using T = TTreeMaker;
    struct Page {
        const char* what;
        int node;
        const char* stopDate;
        const char* stopTime;
        const char* timeKeys;
        const char* duration;   // the box that shows it
        const char* shown;
        const char* column;     // the stored duration
        QString stored;
    };
    const std::vector<Page> pages{
        {"sample", T::kSamples, "DTP_3015", "TE_3015", "093000", "E_3016", "49:30:00",
         "SELECT ST_3016_SAMPTIME FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1",
         "01.01.1900 01:30:00"},
        {"activity", T::kActivities, "DTP_5026", "TE_5026", "100000", "E_5027", "26:00:00",
         "SELECT ST_5027_AC_TIME FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = 1",
         "31.12.1899 02:00:00"},
        {"worker time", T::kWorkerTimes, "DTP_5821", "TE_5821", "1301", "E_5822", "25:00",
         "SELECT COALESCE(ST_5822_WORKING_TIME, '-') FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
         "ST_5809_RID = 1",
         "-"},
    };
    const char* stopDays[] = {"03032025", "02032025", "02032025"};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        SCOPED_TRACE(p.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        testsupport::supportExecute(
            QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 WHERE "
                           "ST_0801_IID = 1) WHERE ST_3001_MID = %1")
                .arg(kSeries));
        ASSERT_NO_FATAL_FAILURE(choose(p.node));
        typeOver(child<QWidget>(p.stopDate), QString::fromLatin1(stopDays[i]));
        typeOver(child<QWidget>(p.stopTime), QString::fromLatin1(p.timeKeys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(child<QLineEdit>(p.duration)->text(), p.shown);
        msgs.clear();
        ctrlS();
        settle();
        EXPECT_EQ(stored(p.column), QStringList{p.stored});
        if (p.node == T::kWorkerTimes) {
            const QString caption = child<QLabel>("L_5822")->text().trimmed();
            EXPECT_EQ(shown(), QStringLiteral("\"%1\" 25:00 is a day or more: the database holds the working time of "
                                              "a period as a time of day, less than 24:00, so this period cannot be "
                                              "stored. Change its dates or times, or drop it with Cancel; what you "
                                              "typed is kept until then.")
                                   .arg(caption)
                                   .toStdString());
            EXPECT_EQ(child<QLineEdit>(p.duration)->text(), p.shown) << "the input stays";
            continue;
        }
        EXPECT_EQ(shown(), "");
        // A restart: the window anew on the stored series.
        window.reset();
        F_start = nullptr;
        NDM->disconnect();
        showWindow(1280, QSize(1280, 900));
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        ASSERT_NO_FATAL_FAILURE(choose(p.node));
        EXPECT_EQ(child<QLineEdit>(p.duration)->text(), p.shown);
        msgs.clear();
        ctrlS();
        settle();
        EXPECT_EQ(stored(p.column), QStringList{p.stored}) << "an unchanged save keeps it";
    }
}
