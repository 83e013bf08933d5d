#include "core/WriteScope.h"

#include "core/NDM.h"
#include "tests/support/DbTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using WriteScopeTest = testsupport::NdmDbTest;

const QString kInsert = QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, ?, ?)");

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

    try {
        kelpo::WriteScope scope(NDM->IBDb1);
        insertLocation(scope, 1);
        insertLocation(scope, 1);   // duplicate key fails
        scope.commit();
        FAIL() << "duplicate key accepted";
    } catch (const fb::Error&) {
    }
    EXPECT_TRUE(rows("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77").isEmpty());

    kelpo::WriteScope scope(NDM->IBDb1);
    insertLocation(scope, 1);
    insertLocation(scope, 2);
    scope.commit();
    EXPECT_EQ(rows("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = 77 ORDER BY 1"),
              (QStringList{"1", "2"}));
}

} // namespace
