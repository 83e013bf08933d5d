/*
 * Runs SQL and data-class saves through a WriteScope and reads back what stayed in the database.
 * Work done in a scope lasts only once commit has been called; leaving the scope without it, or by
 * an exception, undoes everything. The first two tests use raw inserts and two data-class saves,
 * the last hands one set of prepared statements from scope to scope.
 */
#include "core/WriteScope.h"

#include "core/LocationData.h"
#include "core/NDM.h"
#include "core/SharedStatements.h"
#include "core/WorkerData.h"
#include "tests/support/DbTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using WriteScopeTest = testsupport::NdmDbTest;

const QString kInsert = QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, ?, ?)");

// Asks the scope for the statement on each call and sets all three parameters again, so nothing of
// the previous binding is left. MID 77 is fixed because the checks select by it.
void insertLocation(kelpo::WriteScope& scope, int lid)
{
    fb::Statement& st = scope.statement(kInsert);
    st.setParam(0, 77);
    st.setParam(1, lid);
    st.setParam(2, QStringLiteral("hall"));
    st.execute();
}

TEST_F(WriteScopeTest, CommitKeepsAndEverythingElseRollsBack)
{
    {
        kelpo::WriteScope scope(NDM->IBDb1);
        insertLocation(scope, 1);
        insertLocation(scope, 2);   // the same prepared statement, rebound
    }   // no commit: nothing stays
    EXPECT_TRUE(rows("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77").isEmpty());

    // The second insert throws, so unwinding destroys the scope before commit is reached, and the
    // first insert has to vanish with it.
    try {
        kelpo::WriteScope scope(NDM->IBDb1);
        insertLocation(scope, 1);
        insertLocation(scope, 1);   // duplicate key fails
        scope.commit();
        FAIL() << "duplicate key accepted";
    } catch (const fb::Error&) {
    }
    EXPECT_TRUE(rows("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77").isEmpty());

    // The same keys 1 and 2 were inserted above. They are accepted again only because the
    // rollbacks left nothing behind.
    kelpo::WriteScope scope(NDM->IBDb1);
    insertLocation(scope, 1);
    insertLocation(scope, 2);
    scope.commit();
    EXPECT_EQ(rows("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77 ORDER BY 1"),
              (QStringList{"1", "2"}));
}

// Two data-class saves of one action: they stand or fall together.
TEST_F(WriteScopeTest, DataClassSavesJoinTheScope)
{
    TLocationList locations;
    locations.push_back(std::make_unique<TLocationData>());
    locations[0]->mST_2001_MID = "77";
    locations[0]->mST_2003_LID = "1";
    locations[0]->mST_2005_LOCATION = "hall";
    TworkerList workers;
    workers.push_back(std::make_unique<TworkerData>());
    workers[0]->mST_8001_MID = "77";
    workers[0]->mST_8008_WID = "1";
    // Reads both tables into one list, marked L or W, so an empty result proves that neither save
    // left a row.
    const auto stored = [] {
        return rows("SELECT 'L', ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77 "
                    "UNION ALL SELECT 'W', ST_8008_WID FROM ST_8000 WHERE ST_8001_MID = 77");
    };

    workers[0]->mST_8022_JOBCODE = QString(41, QLatin1Char('9'));   // too long for its column
    {
        kelpo::WriteScope scope(NDM->IBDb1);
        // The first save succeeds by itself. The second reports its failure as false and leaves
        // the scope unusable for a commit, which takes the location down with it.
        EXPECT_TRUE(TLocationData().saveLocation(scope, "77", locations));
        EXPECT_FALSE(TworkerData().saveworker(scope, workers));
        EXPECT_THROW(scope.commit(), fb::Error) << "a failed scope cannot be committed";
    }
    EXPECT_TRUE(stored().isEmpty());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("database-error: \r\r"));

    workers[0]->mST_8022_JOBCODE = "7";
    {
        kelpo::WriteScope scope(NDM->IBDb1);
        EXPECT_TRUE(TLocationData().saveLocation(scope, "77", locations));
        EXPECT_TRUE(TworkerData().saveworker(scope, workers));
    }   // no commit
    EXPECT_TRUE(stored().isEmpty());

    kelpo::WriteScope scope(NDM->IBDb1);
    EXPECT_TRUE(TLocationData().saveLocation(scope, "77", locations));
    EXPECT_TRUE(TworkerData().saveworker(scope, workers));
    // Checked before commit, while the work of both saves is still pending.
    EXPECT_FALSE(NDM->IBTransaction2.active()) << "the shared write transaction stays out of it";
    scope.commit();
    EXPECT_EQ(stored(), (QStringList{"L|1", "W|1"}));
}

} // namespace

// A run over many series: each series' scope comes and goes, the statements
// stay prepared on their attachment for every series that follows.
TEST_F(WriteScopeTest, ScopesOfARunShareStatementsPreparedOnce)
{
    fb::Attachment other;
    other.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    kelpo::SharedStatements shared;
    const fb::Statement* first = nullptr;
    // Declared outside the loop so that each transaction is still alive while the next scope is
    // created.
    std::unique_ptr<fb::Transaction> held;
    for (int lid = 1; lid <= 3; ++lid) {
        {
            auto scope = std::make_unique<kelpo::WriteScope>(NDM->IBDb1);
            // Comes before the first statement request, so that request is already answered from
            // the shared set.
            scope->share(shared);
            fb::Statement& st = scope->statement(kInsert);
            if (!first)
                first = &st;
            EXPECT_EQ(&st, first) << "series " << lid << " prepared the statement again";
            insertLocation(*scope, lid);
            scope->commit();
        }
        // The memory of the ended scope's transaction serves another
        // attachment's now: nothing of it may decide about the statements.
        held = std::make_unique<fb::Transaction>(other, fb::Transaction::Mode::ReadOnly);
    }
    shared.closeAll();
    EXPECT_EQ(rows("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77 ORDER BY 1"),
              (QStringList{"1", "2", "3"}));
}
