// A new record starts from its own series: what a page fills in for a new
// record (the dates of measures, activities, samples and periods, the times
// of a sample beside its points) comes from the series open, the record's
// parent or nothing, never from what the page showed of another series.
// Series A is shown on every page, then series C (10. to 11.12.2026) is
// opened and its header saved, and a new record is entered with only what
// the user must enter.
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "entry/TreeMaker.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kA = 2501097;  // the fixture series, all of it on 01.03.2025
constexpr int kC = 2501099;

// Series C: a header of 10. to 11.12.2026 (or without its begin, which new
// records take), a location without measures, a sample without points, an
// activity and a worker without periods.
void storeSeriesC(bool dated)
{
    for (const char* sql : {
             "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0025_STATUS_WORK, "
             "ST_0042_DATE_BEGIN, ST_0044_DATE_END) VALUES (%1, 1, 1, '10', :begin, :end)",
             "INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 500, 1)",
             "INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (%1, 500, 1, "
             "'Hall C')",
             "INSERT INTO ST_3000 (ST_3001_MID, ST_3002_MPID, ST_3003_SID, ST_3004_DID, ST_3006_MEASDATE, "
             "ST_3007_MP_NAME, ST_3014_SAMP_START, ST_3015_SAMP_STOP) VALUES (%1, 1, 1, (SELECT MIN(ST_0802_DID) "
             "FROM ST_0800 WHERE ST_0801_IID = 1), '2026-12-10', 'Point C', '2026-12-10 09:00:00', "
             "'2026-12-10 11:00:00')",
             "INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5025_AC_TIME_START, ST_5026_AC_TIME_STOP) VALUES "
             "(%1, 1, '2026-12-10 09:00:00', '2026-12-10 12:00:00')",
             "INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8020_WNO, ST_8021_JOBNAME) VALUES (%1, 1, '1', "
             "'Worker C')"})
        testsupport::supportExecute(QString::fromLatin1(sql)
                                        .arg(kC)
                                        .replace(QStringLiteral(":begin"), dated ? "'2026-12-10'" : "NULL")
                                        .replace(QStringLiteral(":end"), "'2026-12-11'"));
}

class NewRecordsTest : public testsupport::WindowFixture {
protected:
    template <class T>
    T* named(const char* name) const
    {
        return child<T>(name);
    }

    // Typed into a time box as a user types it: a click into its hour, the digits.
    void typeTime(const char* name, const QString& digits)
    {
        auto* hour = named<kelpo::TTimeEdit>(name)->findChild<QLineEdit*>(QStringLiteral("edstunde"));
        ASSERT_NE(hour, nullptr);
        QTest::mouseClick(hour, Qt::LeftButton);
        for (const QChar c : digits)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }

    // The item of a combo box chosen as a user chooses it.
    void chooseItem(const char* name, int item)
    {
        auto* combo = named<QComboBox>(name);
        ASSERT_GT(combo->count(), item) << name;
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    }

    void click(const char* name) { named<QAbstractButton>(name)->click(); }

    static QStringList stored(const QString& sql) { return testsupport::queryRows(QString(sql).arg(kC)); }
};

TEST_F(NewRecordsTest, ANewRecordTakesNothingOfTheSeriesShownBefore)
{
    using T = TTreeMaker;
    struct Case {
        const char* what;
        int node;
        std::function<void()> enter;   // New, what the user must enter, OK
        QString rows;                  // the new record's dates as stored
        QStringList expected;
        const char* shownDate = nullptr;  // a date box the page fills, and what it shows
        QString shown = {};
    };
    const std::vector<Case> cases{
        {"measure of a new location", T::kLocations,
         [&] {
             click("SB_New_2000");
             typeText(named<QWidget>("XE_2005"), QStringLiteral("Hall C2"));
             ASSERT_NO_FATAL_FAILURE(choose(T::kRmm));
             typeTime("TE_4015", "0800");
             typeTime("TE_4016", "1000");
             click("SB_OK_4000");
         },
         "SELECT ST_4015_RRM_BEGIN, ST_4016_RRM_END FROM ST_4000 WHERE ST_4001_MID = %1",
         {"10.12.2026 08:00:00|10.12.2026 10:00:00"}},
        {"activity", T::kActivities,
         [&] {
             click("SB_New_5000");
             typeTime("TE_5025", "0800");
             typeTime("TE_5026", "0900");
             click("sb_ok_5000");
         },
         "SELECT ST_5025_AC_TIME_START, ST_5026_AC_TIME_STOP FROM ST_5000 WHERE ST_5001_MID = %1 AND "
         "ST_5005_AID = 2",
         {"10.12.2026 08:00:00|10.12.2026 09:00:00"}},
        {"sample", T::kSamples,
         [&] {
             click("SB_New_3000");
             chooseItem("CB_3004", 0);
             chooseItem("CB_3007", 0);
             typeTime("TE_3014", "0800");
             typeTime("TE_3015", "1000");
             click("SB_OK_3000");
         },
         "SELECT ST_3006_MEASDATE, ST_3014_SAMP_START, ST_3015_SAMP_STOP FROM ST_3000 WHERE "
         "ST_3001_MID = %1 AND ST_3003_SID = 2",
         {"10.12.2026|10.12.2026 08:00:00|10.12.2026 10:00:00"}},
        // The times typed before the activity is chosen: the period keeps
        // the dates the page gave it, not those of the activity.
        {"worker's period", T::kWorkerTimes,
         [&] {
             typeTime("TE_5820", "0900");
             typeTime("TE_5821", "1000");
             chooseItem("CB_Activity_5800", 0);
             click("SB_OK_5800");
         },
         "SELECT ST_5820_WORK_BEGIN, ST_5821_WORK_END FROM ST_5800 WHERE ST_5801_MID = %1",
         {"10.12.2026 09:00:00|10.12.2026 10:00:00"}},
        {"sample point of a sample without points", T::kSamplePoints, [&] { click("SB_OK_3100"); },
         "SELECT ST_3114_SAMP_START, ST_3115_SAMP_STOP, ST_3125_AC_TIMESTART, "
         "ST_3126_AC_TIMESTOP FROM ST_3100 WHERE ST_3101_MID = %1",
         {"10.12.2026 09:00:00|10.12.2026 11:00:00|10.12.2026 09:00:00|10.12.2026 12:00:00"},
         "DTP_3114", "10.12.2026"},
    };
    // Every page of series A, each showing its first record.
    const std::vector<int> everyPage{T::kMeasurement, T::kPremise,     T::kLocations,     T::kRmm,
                                     T::kSamples,     T::kSamplePoints, T::kActivities,    T::kSecondSources,
                                     T::kWorkerTimes, T::kWorkers,      T::kMaterials,     T::kUsedMaterials};
    for (const bool dated : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (dated ? "" : ", series without a begin"));
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kA, [dated] { storeSeriesC(dated); }));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        window->series.indexactivity = 1;
        for (int node : everyPage)
            ASSERT_NO_FATAL_FAILURE(choose(node));
        ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
        ASSERT_NO_FATAL_FAILURE(openSeries(kC));
        // C's header saved here, as after typing it.
        if (dated) {
            typeText(seriesPage().XE_0040, QStringLiteral("Campaign C"));
            ctrlS();
        }
        msgs.clear();
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        ASSERT_EQ(msgs.shown.size(), 0) << "C's page is shown: " << msgs.lastText().toStdString();
        if (c.shownDate && dated)
            EXPECT_EQ(named<kelpo::TDateEdit>(c.shownDate)->findChild<QLineEdit*>("edtag")->text() + '.' +
                          named<kelpo::TDateEdit>(c.shownDate)->findChild<QLineEdit*>("edmonat")->text() + '.' +
                          named<kelpo::TDateEdit>(c.shownDate)->findChild<QLineEdit*>("ed_jahr")->text(),
                      c.shown);
        msgs.clear();
        ASSERT_NO_FATAL_FAILURE(c.enter());
        ctrlS();
        if (!dated) {
            // Nothing of A: its date in none of the new record's fields; a
            // time typed without its date is refused by name, not dropped.
            const QString rows = stored(c.rows).join(' ');
            EXPECT_FALSE(rows.contains(QStringLiteral("01.03.2025"))) << rows.toStdString();
            // The pages whose new record takes its dates from the series.
            const bool timeTyped = c.node == T::kLocations || c.node == T::kActivities || c.node == T::kSamples ||
                                   c.node == T::kWorkerTimes;
            QStringList told;
            for (const auto& m : msgs.shown)
                told << m.text;
            if (timeTyped)
                EXPECT_TRUE(told.join('\n').contains(QStringLiteral("holds a time but no date")))
                    << told.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(stored(c.rows), c.expected);
        QStringList told;
        for (const auto& m : msgs.shown)
            told << m.text;
        EXPECT_EQ(told, QStringList()) << "nothing refused or asked";
    }
}

} // namespace

namespace {

// The choices of a new material start at the page's first answers, not at
// those of the material shown before: "Pure substance: no" and "Nanomaterial:
// no" shown, New and a name give a material of "yes" and "yes".
TEST_F(NewRecordsTest, ANewMaterialTakesNoChoiceOfTheOneBefore)
{
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kA, [] {
        testsupport::supportExecute(QStringLiteral("UPDATE ST_7000 SET ST_7010_PURE = 1, ST_7014_NANO_YN = 1 "
                                                   "WHERE ST_7001_MID = %1")
                                        .arg(kA));
    }));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
    ASSERT_TRUE(named<QAbstractButton>("RB_7010_no")->isChecked());
    ASSERT_TRUE(named<QAbstractButton>("RB_7014_no")->isChecked());
    click("SB_7000_New_Material");
    EXPECT_TRUE(named<QAbstractButton>("RB_7010_yes")->isChecked());
    EXPECT_TRUE(named<QAbstractButton>("RB_7014_yes")->isChecked());
    typeText(named<QWidget>("E_7016"), QStringLiteral("Solvent"));
    click("SB_OK_7000");
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_7010_PURE, ST_7014_NANO_YN FROM ST_7000 WHERE "
                                                    "ST_7001_MID = %1 AND ST_7016_PRODNAME = 'Solvent'")
                                         .arg(kA)),
              QStringList{"0|0"});
}

} // namespace
