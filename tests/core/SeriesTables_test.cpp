#include "core/SeriesTables.h"

#include "tests/core/SeriesDbHelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace seriesdb;

constexpr int kMid = 2024201;

// Tables the entry window's open never reads (the measures' local controls
// are read when their page shows a measure).
const QStringList kUnread{"ST_4100", "ST_4500", "ST_9000", "ST_11000", "ST_11100", "ST_14000", "ST_15000"};

class SeriesTablesTest : public SeriesDbTest {
protected:
    void SetUp() override
    {
        SeriesDbTest::SetUp();
        for (const QString& table : kSeriesTables)
            fillRow(table, kMid);
    }

    static kelpo::SeriesRowMarks marks()
    {
        NDM->IBTransaction4.restart();
        fb::Statement st(NDM->IBTransaction4);
        st.setSql(kelpo::seriesRowMarksSql());
        kelpo::SeriesRowMarks m = kelpo::seriesRowMarks(st, kMid);
        NDM->IBTransaction4.commit();
        return m;
    }

    // Every row of `table` written again: a new record version.
    static void rewrite(const QString& table)
    {
        for (const kelpo::SeriesTable& t : kelpo::seriesTables())
            if (t.table == table)
                exec(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = ?").arg(t.table, t.seriesColumn), {kMid});
    }
};

TEST_F(SeriesTablesTest, MarksAreOfTheRowsAnOpenReads)
{
    const kelpo::SeriesRowMarks m = marks();
    QStringList expected;
    for (const QString& t : kSeriesTables)
        if (!kUnread.contains(t))
            expected << t;
    QStringList got = m.versions.keys();
    got.sort();
    expected.sort();
    EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

TEST_F(SeriesTablesTest, RowsSurviveWhileOneRowReadIsStoredStill)
{
    struct Case {
        const char* what;
        QStringList rewritten;
        bool survive;
        const char* header = nullptr;   // then set in the header
    };
    QStringList read;
    for (const QString& t : kSeriesTables)
        if (!kUnread.contains(t))
            read << t;
    const QStringList allButHeader = read.mid(1);
    const Case cases[] = {
        {"nothing written", {}, true},
        {"the header written again", {"ST_0000"}, true},
        {"every table but the header", allButHeader, true},
        {"the tables an open never reads", kUnread, true},
        // Every row written again as it was (a save elsewhere writes the
        // change date with it): the header still holds what was read.
        {"every table an open reads", read, true},
        {"every table an open reads, the change date moved", read, true,
         "ST_0030_CHANGEDATE = DATEADD(1 DAY TO CURRENT_DATE)"},
        // What the user saw is all stored anew; rows no page showed do not
        // make it the series read.
        {"every table an open reads, the header's campaign changed", read, false, "ST_0040_CAMPAIGN = 'Other'"},
        {"every table an open reads, the header's remark empty, not NULL", read, false, "ST_0096_ENM_REM = ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("UPDATE ST_0000 SET ST_0040_CAMPAIGN = NULL, ST_0096_ENM_REM = NULL, "
                            "ST_0030_CHANGEDATE = NULL WHERE ST_0001_MEASUREID = ?"),
             {kMid});
        const kelpo::SeriesRowMarks m = marks();
        for (const QString& t : c.rewritten)
            rewrite(t);
        if (c.header)
            exec(QStringLiteral("UPDATE ST_0000 SET %1 WHERE ST_0001_MEASUREID = ?").arg(QLatin1String(c.header)),
                 {kMid});
        EXPECT_EQ(kelpo::seriesRowsSurvive(NDM->IBDb1, kMid, m), c.survive);
    }
}

// Any value of the header but its change date tells it from the one read:
// each column in turn, the rest of the series written again as it was.
TEST_F(SeriesTablesTest, EveryHeaderColumnButTheChangeDateTellsTheHeaderRead)
{
    const QVariantList columns = column(
        "SELECT TRIM(r.RDB$FIELD_NAME) || '|' || f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON "
        "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE WHERE r.RDB$RELATION_NAME = 'ST_0000' AND r.RDB$NULL_FLAG IS NULL "
        "AND r.RDB$FIELD_NAME <> 'ST_0030_CHANGEDATE'",
        {});
    ASSERT_GE(columns.size(), 15);
    for (const QVariant& c : columns) {
        const QString name = c.toString().section(QLatin1Char('|'), 0, 0);
        const bool date = c.toString().section(QLatin1Char('|'), 1) == QLatin1String("12");
        SCOPED_TRACE(name.toStdString());
        exec(QStringLiteral("UPDATE ST_0000 SET %1 = NULL WHERE ST_0001_MEASUREID = ?").arg(name), {kMid});
        const kelpo::SeriesRowMarks m = marks();
        for (const kelpo::SeriesTable& t : kelpo::seriesTables())
            rewrite(t.table);
        exec(QStringLiteral("UPDATE ST_0000 SET %1 = %2 WHERE ST_0001_MEASUREID = ?")
                 .arg(name, date ? QStringLiteral("'2020-01-02'") : QStringLiteral("'7'")),
             {kMid});
        EXPECT_FALSE(kelpo::seriesRowsSurvive(NDM->IBDb1, kMid, m));
    }
}

} // namespace
