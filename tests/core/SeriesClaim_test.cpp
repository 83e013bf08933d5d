// Two connections on one database file (two windows of two programs, or two
// clients of one server): a claim of a series is refused once another
// connection has saved the series since it was read, and while another
// connection's save of it is unfinished.
#include "core/SeriesClaim.h"

#include "platform/FbStatement.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using kelpo::SeriesClaim;
constexpr int kMid = 2501001;

class SeriesClaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (fb::Attachment* att : {&a, &b})
            att->attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        a.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                          "ST_0010_INTERN_CODE, ST_0030_CHANGEDATE) VALUES (%1, 1, 'X', '2025-03-01')")
                               .arg(kMid));
    }

    // The header row as the other connection reads it now.
    QString header(fb::Attachment& att)
    {
        fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT ST_0010_INTERN_CODE, ST_0030_CHANGEDATE FROM ST_0000 "
                                 "WHERE ST_0001_MEASUREID = :M"));
        st.setParam(QStringLiteral("M"), kMid);
        st.execute();
        const QString row = st.fetch() ? st.text(0) + QLatin1Char('|') + st.text(1) : QString();
        st.close();
        tr.commit();
        return row;
    }

    testsupport::TestDatabase db;
    fb::Attachment a, b;
};

TEST_F(SeriesClaimTest, SecondSaveOfOneSeriesIsRefused)
{
    const qlonglong readByA = SeriesClaim::currentVersion(a, kMid, 1);
    const qlonglong readByB = SeriesClaim::currentVersion(b, kMid, 1);
    ASSERT_NE(readByA, 0);
    ASSERT_EQ(readByA, readByB);
    const QString before = header(b);

    // A saves: the header keeps its values and gets a new version.
    qlonglong ownedByA = 0;
    {
        SeriesClaim claim(a, kMid, 1);
        ASSERT_EQ(claim.claim(readByA), SeriesClaim::Outcome::Claimed);
        claim.commit();
        ownedByA = claim.version();
    }
    EXPECT_NE(ownedByA, readByA);
    EXPECT_EQ(SeriesClaim::currentVersion(b, kMid, 1), ownedByA);
    EXPECT_EQ(header(b), before);

    // B read the series before A's save: refused.
    {
        SeriesClaim claim(b, kMid, 1);
        EXPECT_EQ(claim.claim(readByB), SeriesClaim::Outcome::ChangedElsewhere);
    }
    // A goes on with the version of its own save.
    {
        SeriesClaim claim(a, kMid, 1);
        EXPECT_EQ(claim.claim(ownedByA), SeriesClaim::Outcome::Claimed);
    }
    // A claim rolled back leaves the version as it was.
    EXPECT_EQ(SeriesClaim::currentVersion(b, kMid, 1), ownedByA);
}

TEST_F(SeriesClaimTest, UnfinishedSaveElsewhereRefusesAtOnce)
{
    const qlonglong v = SeriesClaim::currentVersion(a, kMid, 1);
    SeriesClaim first(a, kMid, 1);
    ASSERT_EQ(first.claim(v), SeriesClaim::Outcome::Claimed);

    // B does not wait for A's save to end (both run on this one thread).
    {
        SeriesClaim second(b, kMid, 1);
        EXPECT_EQ(second.claim(v), SeriesClaim::Outcome::ChangedElsewhere);
    }

    // A's save that does not happen frees the series for B again.
    first.rollback();
    SeriesClaim again(b, kMid, 1);
    EXPECT_EQ(again.claim(v), SeriesClaim::Outcome::Claimed);
}

TEST_F(SeriesClaimTest, SeriesDeletedElsewhereIsRefused)
{
    const qlonglong v = SeriesClaim::currentVersion(a, kMid, 1);
    b.executeImmediate(QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    EXPECT_EQ(SeriesClaim::currentVersion(a, kMid, 1), 0);
    SeriesClaim claim(a, kMid, 1);
    EXPECT_EQ(claim.claim(v), SeriesClaim::Outcome::ChangedElsewhere);
    EXPECT_EQ(header(b), QString());
}

} // namespace
