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
    QStringList got = m.keys();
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
        // What the user saw is all stored anew; rows no page showed do not
        // make it the series read.
        {"every table an open reads", read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kelpo::SeriesRowMarks m = marks();
        for (const QString& t : c.rewritten)
            rewrite(t);
        EXPECT_EQ(kelpo::seriesRowsSurvive(NDM->IBDb1, kMid, m), c.survive);
    }
}

} // namespace
