/*
 * Checks how a concentration is worked out from a laboratory value, a flow and a sampling time,
 * and how flow and time become labels. The calculation tests pass the unit conversion in as a
 * function, so they need no database, while the label tests look unit names up in a test database.
 * Both kinds depend on the decimal separator in the global format settings, which a scope object
 * changes and puts back.
 */
#include "core/ConcentrationCalc.h"

#include "core/BasicDataTable.h"
#include "platform/FormatSettings.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Outcome = TConcentrationCalc::Outcome;

// Changes the global separator for one scope. The destructor restores it even when an ASSERT
// leaves the test early, so a later test does not inherit the comma.
class DecimalSeparator {
public:
    explicit DecimalSeparator(char c) : saved_(kelpo::formatSettings().decimalSeparator)
    {
        kelpo::formatSettings().decimalSeparator = QLatin1Char(c);
    }
    ~DecimalSeparator() { kelpo::formatSettings().decimalSeparator = saved_; }

private:
    QChar saved_;
};

// Standard values by unit as the conversion would give them; -1: none.
double standardOf(int unit, double)
{
    switch (unit) {
    case 500: return 2.0;
    case 603: return 3.0;
    default: return -1.0;
    }
}

TEST(ConcentrationCalcTest, CalculationTable)
{
    DecimalSeparator sep(',');
    struct Case {
        const char* lab;
        int unit;
        const char* flow;
        const char* hours;
        Outcome outcome;
        const char* value;
        int resultUnit;
    };
    // The value is the standard divided by flow times hours: 3 / (1.5 * 0.5) = 4. Unit 500 is
    // scaled by a million as well, 2 / (1000000 * 2) * 1000000 = 1, and gets its own result unit.
    // Flow and hours are read with a point or a comma, but the result is written with the
    // separator set above.
    const Case cases[] = {
        {"7", 500, "1000000", "2", Outcome::Value, "1", 511},
        {"7", 603, "1.5", "0.5", Outcome::Value, "4", 452},
        {"7", 603, "1,5", "0,5", Outcome::Value, "4", 452},
        {"7", 603, "9", "1", Outcome::Value, "0,333333333", 452},     // nine significant digits
        {"7", 603, "9000", "1", Outcome::Value, "0,000333333333", 452},
        {"7", 603, "0", "1", Outcome::BadFlowOrTime, "", -1},
        {"7", 603, "0.0", "1", Outcome::BadFlowOrTime, "", -1},
        {"7", 603, "", "1", Outcome::BadFlowOrTime, "", -1},
        {"7", 603, "x", "1", Outcome::BadFlowOrTime, "", -1},
        {"7", 603, "-2", "1", Outcome::BadFlowOrTime, "", -1},
        {"7", 603, "1", "0.0001", Outcome::BadFlowOrTime, "", -1},   // under 1/7200 h: 0 seconds
        {"7", 603, "1", "", Outcome::BadFlowOrTime, "", -1},
        {"", -1, "0", "1", Outcome::BadFlowOrTime, "", -1},          // flow and time come first
        {"7", -1, "1", "1", Outcome::NoValue, "", -1},               // no laboratory unit
        {"", 603, "1", "1", Outcome::NoValue, "", -1},               // no laboratory value
        {"7", 400, "1", "1", Outcome::NoValue, "", -1},              // no conversion
    };
    for (const Case& c : cases) {
        const auto r = TConcentrationCalc::calculate(c.lab, c.unit, c.flow, c.hours, standardOf);
        EXPECT_EQ(r.outcome, c.outcome) << c.flow << " / " << c.hours << " / " << c.unit;
        EXPECT_EQ(r.value, QString(c.value)) << c.flow << " / " << c.hours;
        // The unit counts only when there is a value; the -1 in the other rows is not compared.
        if (c.outcome == Outcome::Value) {
            EXPECT_EQ(r.unit, c.resultUnit);
        }
    }
}

TEST(ConcentrationCalcTest, SecondsRoundHalvesToEven)
{
    EXPECT_EQ(TConcentrationCalc::secondsOf(0.5), 1800);
    EXPECT_EQ(TConcentrationCalc::secondsOf(1.0 / 7200), 0);   // exactly half a second
    EXPECT_EQ(TConcentrationCalc::secondsOf(3.0 / 7200), 2);   // 1.5 s
    EXPECT_EQ(TConcentrationCalc::secondsOf(5.0 / 7200), 2);   // 2.5 s
    // 0.000139 h is 0.5004 s, just past the half, so it rounds up where exactly 0.5 s goes down to
    // 0.
    EXPECT_EQ(TConcentrationCalc::secondsOf(0.000139), 1);
}

class FlowLabelsTest : public testsupport::NdmDbTest {
protected:
    TBasicDataTable table;
};

TEST_F(FlowLabelsTest, MillilitresPerMinuteShowAsLitresPerHour)
{
    const QString litresPerHour = table.getDimensionByCode("162", 1);
    ASSERT_FALSE(litresPerHour.isEmpty());

    // 30 ml a minute is 30 * 60 / 1000 = 1.8 litres an hour, and the unit text changes with the
    // number. Unit 141 further down keeps both as they are.
    auto l = TConcentrationCalc::flowLabels("30", 140, "01:30:00", table, 1);
    EXPECT_EQ(l.flow, "1.8");
    EXPECT_EQ(l.unit, litresPerHour);
    EXPECT_EQ(l.hours, "1.5");

    {
        // The inner block ends the comma early; the checks after it expect the point again.
        DecimalSeparator sep(',');
        l = TConcentrationCalc::flowLabels("30", 140, "00:20:00", table, 1);
        EXPECT_EQ(l.flow, "1,8");
        // 20 minutes are a third of an hour, so only the first four decimals are compared.
        EXPECT_EQ(l.hours.left(6), "0,3333");
    }

    // A sampling time of more than a day counts every hour.
    l = TConcentrationCalc::flowLabels("2", 141, "49:30:00", table, 1);
    EXPECT_EQ(l.hours, "49.5");

    l = TConcentrationCalc::flowLabels("2.5", 141, "", table, 1);
    EXPECT_EQ(l.flow, "2.5");
    EXPECT_EQ(l.unit, table.getDimensionByCode("141", 1));
    EXPECT_EQ(l.hours, "0");

    // A sample without flow leaves nothing of the one shown before.
    l = TConcentrationCalc::flowLabels("", 140, "02:00:00", table, 1);
    EXPECT_TRUE(l.flow.isEmpty() && l.unit.isEmpty() && l.hours.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

} // namespace
