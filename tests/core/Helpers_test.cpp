/*
 * Checks the free helper functions of kelpo for durations, form scaling and placement, date
 * formatting and code lists. Most tests walk a table of inputs with expected results, and the
 * functions get their inputs as arguments, so the cases do not depend on one another. Durations
 * are handed over as fractions of a day, for which days() and at() turn calendar times into day
 * numbers.
 */
#include "core/Helpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kelpo;

namespace {

// A date-time as the days since 30.12.1899, the form durations are computed in.
double days(const QDateTime& t)
{
    // With UTC a day always has 86,400,000 ms; in local time a daylight-saving change would shift
    // the result by an hour.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).msecsTo(t) / 86400000.0;
}

QDateTime at(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

} // namespace

TEST(FormatHoursTest, HoursMinutesAndSeconds)
{
    struct Case {
        const char* what;
        bool seconds;
        double duration;
        const char* text;
    };
    // Hours run on past 24 and are not padded. Subtracting two large day numbers leaves tiny
    // errors, so the value is rounded to milliseconds first: 59.9996 s is 59,999.6 ms, becomes
    // 60,000 ms and prints as 0:01:00. A negative duration keeps its sign in front.
    const Case cases[] = {
        {"23:59:59", true, (23 * 3600 + 59 * 60 + 59) / 86400.0, "23:59:59"},
        {"one day two hours", false, 1 + 2 / 24.0, "26:00"},
        {"one and a half days", false, 1.5, "36:00"},
        {"a quarter day", true, 0.25, "6:00:00"},
        {"exactly one day", true, 1.0, "24:00:00"},
        {"nothing", false, 0.0, "0:00"},
        {"across midnight", false, days(at(2023, 3, 1, 1, 0)) - days(at(2023, 2, 28, 23, 0)), "2:00"},
        {"across midnight with seconds", true,
         days(at(2024, 1, 1, 0, 0, 5)) - days(at(2023, 12, 31, 23, 59, 59)), "0:00:06"},
        {"to midnight", true, days(at(2024, 1, 1, 0, 0)) - days(at(2023, 12, 31, 16, 20, 30)), "7:39:30"},
        {"rounded to the millisecond", true, 59.9996 / 86400.0, "0:01:00"},
        {"end before start", false, -1.5 / 24.0, "-1:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatHours(c.seconds, c.duration), QString(c.text)) << c.what;
}

TEST(ScaleFormToScreenTest, Percentage)
{
    struct Case {
        int screenWidth, screenHeight, percent;
    };
    // The smaller of the two ratios counts, cut to a whole percent. For 1920 x 1080 these are
    // 192000 / 1078 = 178 and 108000 / 719 = 150, so the form grows to 150 percent.
    const Case cases[] = {
        {1078, 719, 100},    // the design size itself
        {1920, 1080, 150},   // pw 178, ph 150
        {539, 360, 50},      // a small screen
        {1024, 768, 94},     // width decides
        {2560, 1440, 200},   // scaling up as well
        {1080, 720, 100},    // a hair larger: both ratios cut to 100
        {1077, 719, 99},     // one pixel narrower: cut, not rounded
    };
    // The design size is passed height first, the reverse of the screen size before it.
    for (const Case& c : cases)
        EXPECT_EQ(scalePercent(c.screenWidth, c.screenHeight, 719, 1078), c.percent)
            << c.screenWidth << "x" << c.screenHeight;
}

// A window that fits lies wholly on the available area, its frame included;
// one larger than the area starts at its top left.
TEST(ScaleFormToScreenTest, PlacementOnTheAvailableArea)
{
    struct Case {
        QRect area;
        QSize size;
        QMargins frame;
        QRect placed;
    };
    // The window is centred together with its frame. In the second case the outer size is 1082 x
    // 717, so the outer corner lies at 99, 1 and the window itself at 101, 31. In the third the
    // area starts at y = 40, which gives 40 + 9 + 30 = 79. The last is too large and is pushed to
    // the corner, below its title bar.
    const Case cases[] = {
        {QRect(0, 0, 1280, 720), QSize(1078, 685), QMargins(), QRect(101, 17, 1078, 685)},
        {QRect(0, 0, 1280, 720), QSize(1078, 685), QMargins(2, 30, 2, 2), QRect(101, 31, 1078, 685)},
        {QRect(0, 40, 1920, 1000), QSize(1500, 952), QMargins(0, 30, 0, 0), QRect(210, 79, 1500, 952)},
        {QRect(0, 0, 800, 600), QSize(1078, 685), QMargins(0, 30, 0, 0), QRect(0, 30, 1078, 685)},
    };
    for (const Case& c : cases) {
        const QRect placed = kelpo::placeOnArea(c.area, c.size, c.frame);
        EXPECT_EQ(placed, c.placed) << c.area.height();
        const QRect outer = placed.marginsAdded(c.frame);
        // The oversized case cannot lie inside the area, so the containment check is left out for
        // it.
        if (outer.width() <= c.area.width() && outer.height() <= c.area.height())
            EXPECT_TRUE(c.area.contains(outer)) << c.area.height();
    }
}

TEST(FormatDateTimeTest, Patterns)
{
    // Single-digit parts make padding visible, and 45 ms must print as 045.
    const QDateTime morning(QDate(2020, 12, 24), QTime(9, 5, 7, 45));
    const QDateTime evening(QDate(2020, 12, 24), QTime(21, 5, 0));
    const QDateTime midnight(QDate(2020, 12, 24), QTime(0, 0));
    struct Case {
        QString pattern;
        QDateTime value;
        const char* text;
    };
    // A slash in the pattern stands for the date separator, which is a dot by default. The "c"
    // pattern leaves out the time at exactly midnight.
    const Case cases[] = {
        {"dd/mm/yyyy", morning, "24.12.2020"},
        {"hh:mm:ss", morning, "09:05:07"},         // m right after h is minutes
        {"hh:nn", morning, "09:05"},
        {"d.m.yy", morning, "24.12.20"},
        {"yyyy-mm-dd hh:nn:ss.zzz", morning, "2020-12-24 09:05:07.045"},
        {"h:nn am/pm", evening, "9:05 pm"},
        {"h:nn AM/PM", morning, "9:05 AM"},
        {"hh:nn", evening, "21:05"},
        {"'Date:' dd \"mmm\"", morning, "Date: 24 mmm"},
        {"mmm mmmm", morning, "Dec December"},
        {"ddd dddd", morning, "Thu Thursday"},
        {"ddddd", morning, "24.12.2020"},
        {"c", morning, "24.12.2020 09:05:07"},
        {"c", midnight, "24.12.2020"},
        {"tt", morning, "09:05:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(c.pattern, c.value), QString(c.text)) << c.pattern.toStdString();

    // Settings passed as an argument replace the default ones for this call, so nothing has to be
    // restored afterwards.
    FormatSettings slashes;
    slashes.dateSeparator = QLatin1Char('/');
    EXPECT_EQ(formatDateTime("ddddd", morning, slashes), QString("24/12/2020"));
}

TEST(CodeListTest, NextListNumber)
{
    // The first element is a header and not an entry. The result is the highest code plus one but
    // at least 1, so a lone code of -5 still gives 1. A code that is no number throws instead of
    // being skipped.
    EXPECT_EQ(nextListNumber({"-1", "a=3", "b=7"}), 8);
    EXPECT_EQ(nextListNumber({}), 1);
    EXPECT_EQ(nextListNumber({"-1", "x=-5"}), 1);
    EXPECT_EQ(nextListNumber({"0", "a=b=4"}), 5);   // the code follows the last "="
    EXPECT_THROW(nextListNumber({"0", "a=x"}), ValueError);
    EXPECT_THROW(nextListNumber({"0", "a="}), ValueError);
}

TEST(CodeListTest, LookUps)
{
    // Indexes count the entries behind the header, so "No=2", third in the list, has index 1. An
    // unknown code gives -1 or an empty text.
    const QStringList yesNo{"-1", "Yes=1", "No=2"};
    EXPECT_EQ(indexOfCode(yesNo, "2"), 1);
    EXPECT_EQ(indexOfCode(yesNo, "3"), -1);
    EXPECT_EQ(indexOfCode(yesNo, "-1"), -1);          // the header is no entry
    EXPECT_EQ(textOfCode(yesNo, "1"), QString("Yes"));
    EXPECT_EQ(textOfCode(yesNo, "3"), QString());
    EXPECT_EQ(indexOfText(yesNo, "No"), 1);
    EXPECT_EQ(indexOfText(yesNo, "no"), -1);          // exact, case-sensitive
    EXPECT_EQ(indexOfText(yesNo, "-1"), -1);

    // A text holding "=" keeps its code.
    const QStringList withEquals{"0", "pH = 7=3", "x=4"};
    EXPECT_EQ(indexOfCode(withEquals, "3"), 0);
    EXPECT_EQ(textOfCode(withEquals, "3"), QString("pH = 7"));
    EXPECT_EQ(indexOfText(withEquals, "pH = 7"), 0);

    EXPECT_EQ(indexOfCode({"-1"}, "1"), -1);
    EXPECT_EQ(indexOfCode({}, "1"), -1);
    EXPECT_EQ(textOfCode({}, "1"), QString());
}

TEST(PairDuration, EmptyTimeIsMidnightAndNoNegativeOrDatelessDuration)
{
    const QDate d(2024, 5, 23), next(2024, 5, 24);
    struct Case {
        QDate startDate;
        QTime start;
        QDate stopDate;
        QTime stop;
        bool seconds;
        const char* expected;
    } cases[] = {
        {d, QTime(23, 0), next, QTime(1, 0), true, "02:00:00"},
        {d, QTime(22, 0), next, QTime(6, 30), true, "08:30:00"},
        {d, QTime(22, 0), next, QTime(6, 0), false, "08:00"},
        {d, QTime(), d, QTime(2, 15), false, "02:15"},
        {d, QTime(8, 0), next, QTime(10, 50), true, "26:50:00"},
        {d, QTime(9, 10), d, QTime(10, 0), true, "00:50:00"},
        {d, QTime(8, 0), d, QTime(7, 0), true, ""},
        {QDate(), QTime(8, 0), d, QTime(9, 0), true, ""},
        {d, QTime(8, 0), QDate(), QTime(9, 0), true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairDuration(c.startDate, c.start, c.stopDate, c.stop, c.seconds), QString(c.expected))
            << c.expected;
}
