// The shared connection when the server goes away and comes back (a relay in
// front of the loopback server drops every connection and refuses new ones,
// then accepts again), and what a close does with unfinished work.
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/WriteScope.h"
#include "platform/FbError.h"
#include "platform/FbStatement.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::queryRows;

// One user action's write of the version text, as a save writes.
void writeVersion(const QString& text)
{
    kelpo::WriteScope scope(NDM->IBDb1);
    fb::Statement& st = scope.statement(QStringLiteral("UPDATE ZRINFO SET ZRI_VERSION = :V"));
    st.setParam(QStringLiteral("V"), text);
    st.execute();
    scope.commit();
}

// The stored text, read past the relay.
QString storedVersion(const testsupport::ServerDatabase& db)
{
    fb::Attachment direct;
    direct.attach({db.name(), QStringLiteral("KELPO_ADMIN"), testsupport::ServerDatabase::password(),
                   QStringLiteral("UTF8"), 3});
    fb::Transaction tr(direct, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT ZRI_VERSION FROM ZRINFO"));
    st.execute();
    const QString v = st.fetch() ? st.text(0) : QString();
    st.close();
    tr.commit();
    return v;
}

class ServerGoesAway : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::ServerDatabase::available())
            GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
        server = std::make_unique<testsupport::ServerDatabase>(db.path());
        if (!NDM)
            NDM = new TNDM;
        NDM->IBDb1.setParams({server->name(relay.port()), QStringLiteral("KELPO_ADMIN"),
                              testsupport::ServerDatabase::password(), QStringLiteral("UTF8"), 3});
        NDM->connect();
    }
    void TearDown() override
    {
        if (NDM)
            NDM->disconnect();
    }

    testsupport::TestDatabase db;
    testsupport::TcpProxy relay;
    std::unique_ptr<testsupport::ServerDatabase> server;
};

TEST_F(ServerGoesAway, TheNextActionAfterTheServerCameBackSaves)
{
    writeVersion(QStringLiteral("before"));
    relay.stop();

    // While the server is away every write fails, and says why in words.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            writeVersion(QStringLiteral("while away"));
            FAIL() << "a write while the server is away succeeded";
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.serverUnreachable()) << e.message().toStdString();
            const QString text = kelpo::databaseErrorText(e);
            const QString expected = QStringLiteral("The database server (127.0.0.1, port %1) cannot be reached. "
                                                    "Nothing was saved, and your edits are kept on the screen.")
                                         .arg(relay.port());
            EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
        }
    }

    relay.start();
    ASSERT_NO_THROW(writeVersion(QStringLiteral("after")));
    EXPECT_EQ(storedVersion(*server), QStringLiteral("after"));

    // Away and back while nobody worked: the first save after it goes through.
    relay.stop();
    relay.start();
    EXPECT_TRUE(NDM->available());
    ASSERT_NO_THROW(writeVersion(QStringLiteral("after a quiet outage")));
    EXPECT_EQ(storedVersion(*server), QStringLiteral("after a quiet outage"));

    // The shared statements of the data classes find it back too.
    relay.stop();
    EXPECT_FALSE(NDM->available());
    relay.start();
    fb::Statement& st = NDM->IBSQL1;
    ASSERT_NO_THROW({
        TNDM::begin(st, QStringLiteral("SELECT ZRI_VERSION FROM ZRINFO"));
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.text(0), QStringLiteral("after a quiet outage"));
        TNDM::finish(st);
    });
}

TEST(ConnectionClose, NeverCommitsWorkThatWasNotFinished)
{
    testsupport::TestDatabase db;
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"disconnect", [] { NDM->disconnect(); }},
        {"release for an outside program", [] { NDM->release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::connectNdm(db.path());
        NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE ZRINFO SET ZRI_VERSION = 'stored'"));
        // A shared write statement and a scope of its own, both unfinished.
        TNDM::begin(NDM->IBSQL2, QStringLiteral("UPDATE ZRINFO SET ZRI_REM = 'unfinished'"));
        NDM->IBSQL2.execute();
        fb::Transaction scope(NDM->IBDb1);
        scope.start();
        fb::Statement st(scope);
        st.setSql(QStringLiteral("INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Unfinished', 'X')"));
        st.execute();

        c.close();
        EXPECT_FALSE(NDM->connected());
        EXPECT_FALSE(scope.active());
        NDM->connect();
        EXPECT_EQ(queryRows(QStringLiteral("SELECT ZRI_VERSION, ZRI_REM FROM ZRINFO")),
                  QStringList{QStringLiteral("stored|Demo database")});
        EXPECT_TRUE(queryRows(QStringLiteral("SELECT 1 FROM ROLES WHERE ROLENAME = 'Unfinished'")).isEmpty());
        NDM->disconnect();
    }
}

} // namespace
