// The series' change date (ST_0030_CHANGEDATE) is the day of the last save
// that changed any of the series' rows, whichever page or command saved
// them; a save that changes nothing leaves it, and so does looking.
#include "core/SeriesClaim.h"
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
};

TEST_P(ChangeDateTest, EverySaveThatChangesTheSeriesMovesItsChangeDate)
{
    const Command& c = GetParam();
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(c.page));
    const QStringList old = changeDate();
    ASSERT_EQ(old, QStringList{"01.03.2025"});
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
    for (const auto& m : msgs.shown)
        EXPECT_GE(m.buttons.size(), 2) << "no notice: " << m.text.toStdString();
    EXPECT_EQ(changeDate(), c.changes ? QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))} : old);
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
