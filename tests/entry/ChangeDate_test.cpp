// The series' change date (ST_0030_CHANGEDATE) is the day of the last save
// that changed any of the series' rows, whichever page or command saved
// them; a save that changes nothing leaves it, and so does looking.
#include "core/SeriesClaim.h"
#include "core/SeriesTables.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kMid = 2501002;

struct Command {
    const char* name;
    int page;            // navigation Tag of the page
    const char* field;   // typed into, then Ctrl+S; nullptr: the window's Delete answered Yes
    bool changes;
};

void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

class ChangeDateTest : public testsupport::WindowFixture, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        showWindow();
        testsupport::storeFixtureSeries(kMid);
        testsupport::supportExecute(
            QStringLiteral("UPDATE ST_0000 SET ST_0030_CHANGEDATE = '2025-03-01' WHERE ST_0001_MEASUREID = %1")
                .arg(kMid));
        kelpo::SeriesClaim::guardSeriesWrites(NDM->IBDb1);
    }

    void TearDown() override
    {
        fb::setWriteGuard(NDM->IBDb1, {});
        WindowFixture::TearDown();
    }

    static QStringList changeDate()
    {
        return testsupport::queryRows(
            QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    }

    // Every stored row of the series, table by table.
    static QStringList seriesRows()
    {
        QStringList all;
        for (const kelpo::SeriesTable& t : kelpo::seriesTables()) {
            QStringList rows = testsupport::queryRows(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(t.table, t.seriesColumn).arg(kMid));
            rows.sort();
            all << t.table << rows;
        }
        return all;
    }

    // Runs the command of `c` on the page shown: a typed change and Ctrl+S,
    // or the window's Delete answered Yes.
    void runCommand(const Command& c)
    {
        if (c.field) {
            QWidget* field = window->findChild<QWidget*>(QLatin1String(c.field));
            ASSERT_NE(field, nullptr) << c.field;
            field->setFocus();
            if (c.changes) {
                if (auto* line = qobject_cast<QLineEdit*>(field))
                    line->selectAll();
                QTest::keyClicks(field, QStringLiteral("7"));
            }
            QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        } else {
            msgs.queueAnswer(0);
            QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("SB_loeschen")), Qt::LeftButton);
        }
    }
};

TEST_P(ChangeDateTest, EverySaveThatChangesTheSeriesMovesItsChangeDate)
{
    const Command& c = GetParam();
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(c.page));
    const QStringList old = changeDate();
    ASSERT_EQ(old, QStringList{"01.03.2025"});
    ASSERT_NO_FATAL_FAILURE(runCommand(c));
    for (const auto& m : msgs.shown)
        EXPECT_GE(m.buttons.size(), 2) << "no notice: " << m.text.toStdString();
    EXPECT_EQ(changeDate(), c.changes ? QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))} : old);
}

// A save killed after its rows were written and before the date was leaves
// old rows with the old date or new rows with the new one: here the date's
// write fails (an engine trigger refuses it), and the rows stay as they were.
TEST_P(ChangeDateTest, AFailedDateWriteLeavesTheRowsAsTheyWere)
{
    const Command& c = GetParam();
    if (!c.changes)
        GTEST_SKIP() << "writes nothing";
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(c.page));
    testsupport::supportExecute(QStringLiteral("CREATE EXCEPTION KELPO_NO_DATE 'the change date is not written'"));
    testsupport::supportExecute(QStringLiteral(
        "CREATE TRIGGER KELPO_NO_DATE FOR ST_0000 BEFORE UPDATE AS BEGIN "
        "IF (NEW.ST_0030_CHANGEDATE IS DISTINCT FROM OLD.ST_0030_CHANGEDATE) THEN EXCEPTION KELPO_NO_DATE; END"));
    const QStringList before = seriesRows();
    ASSERT_EQ(changeDate(), QStringList{"01.03.2025"});
    ASSERT_NO_FATAL_FAILURE(runCommand(c));
    EXPECT_EQ(changeDate(), QStringList{"01.03.2025"});
    const QStringList after = seriesRows();
    QStringList changed;
    for (const QString& row : after)
        if (!before.contains(row))
            changed << QStringLiteral("stored: ") + row;
    for (const QString& row : before)
        if (!after.contains(row))
            changed << QStringLiteral("gone: ") + row;
    EXPECT_EQ(changed, QStringList{});
    bool told = false;
    for (const auto& m : msgs.shown)
        told = told || m.text.contains(QLatin1String("the change date is not written"));
    EXPECT_TRUE(told) << "the failure was not shown";
}

INSTANTIATE_TEST_SUITE_P(
    PagesAndCommands, ChangeDateTest,
    ::testing::Values(Command{"HeaderSave", TTreeMaker::kMeasurement, "XE_0040", true},
                      Command{"HeaderSaveOfNothing", TTreeMaker::kMeasurement, "XE_0040", false},
                      Command{"PremiseSave", TTreeMaker::kPremise, "XE_1020", true},
                      Command{"LocationSave", TTreeMaker::kLocations, "XE_2005", true},
                      Command{"ActivitySave", TTreeMaker::kActivities, "M_5040", true},
                      Command{"ActivitySaveOfNothing", TTreeMaker::kActivities, "M_5040", false},
                      Command{"WorkerSave", TTreeMaker::kWorkers, "M_8090", true},
                      Command{"MaterialSave", TTreeMaker::kMaterials, "E_7018", true},
                      Command{"SamplePointDelete", TTreeMaker::kSamplePoints, nullptr, true},
                      Command{"WorkerTimeDelete", TTreeMaker::kWorkerTimes, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
