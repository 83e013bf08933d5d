// Two connections on one database file (two windows of two programs, or two
// clients of one server): a claim of a series is refused once another
// connection has changed the series since it was read, while another
// connection's claim of it is unfinished, and once the series is deleted.
// Only a write that changes the series' rows moves its version. Each case
// runs on the embedded engine and, when it runs, on the loopback server.
#include "core/SeriesClaim.h"

#include "core/WriteScope.h"
#include "platform/FbStatement.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using kelpo::OpenSeries;
using kelpo::SeriesClaim;
using Outcome = kelpo::SeriesClaim::Outcome;
constexpr int kMid = 2501001;

enum class Engine { Embedded, Server };

class SeriesClaimTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        QString name = db.path();
        QString password;
        if (GetParam() == Engine::Server) {
            password = qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD");
            if (password.isEmpty())
                GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
            // The server runs as its own user: the file must be open to it.
            QFile::setPermissions(db.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
            QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                 QFile::WriteOther);
            name = testsupport::ServerDatabase::host() + QStringLiteral(":") + db.path();
        }
        for (fb::Attachment* att : {&a, &b})
            att->attach({name, QStringLiteral("KELPO_ADMIN"), password, QStringLiteral("UTF8"), 3});
        a.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                          "ST_0010_INTERN_CODE, ST_0030_CHANGEDATE) VALUES (%1, 1, 'X', '2025-03-01')")
                               .arg(kMid));
        for (const char* loc : {"Hall", "Yard"})
            a.executeImmediate(QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) "
                                              "VALUES (%1, %2, '%3')")
                                   .arg(kMid)
                                   .arg(loc[0] == 'H' ? 1 : 2)
                                   .arg(QLatin1String(loc)));
    }

    OpenSeries opened(fb::Attachment& att)
    {
        OpenSeries s;
        s.open(kMid, 1, SeriesClaim::currentVersion(att, kMid, 1));
        return s;
    }

    // A page's save: the locations deleted and written back, the second one
    // with `yard` as its name.
    static void writeLocations(fb::Attachment& att, const QString& yard)
    {
        kelpo::WriteScope scope(att);
        fb::Statement& del = scope.statement(QStringLiteral("DELETE FROM ST_2000 WHERE ST_2001_MID = :M"));
        del.setParam(QStringLiteral("M"), kMid);
        del.execute();
        // Written back in another order than read.
        for (const auto& [lid, name] : {std::pair{2, yard}, std::pair{1, QStringLiteral("Hall")}}) {
            fb::Statement& ins = scope.statement(QStringLiteral(
                "INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (:M, :L, :N)"));
            ins.setParam(QStringLiteral("M"), kMid);
            ins.setParam(QStringLiteral("L"), lid);
            ins.setParam(QStringLiteral("N"), name);
            ins.execute();
        }
        scope.commit();
    }

    static QDate changeDate(fb::Attachment& att)
    {
        fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = :M"));
        st.setParam(QStringLiteral("M"), kMid);
        st.execute();
        const QDate d = st.fetch() ? st.value(0).toDate() : QDate();
        st.close();
        tr.commit();
        return d;
    }

    testsupport::TestDatabase db;
    fb::Attachment a, b;
};

TEST_P(SeriesClaimTest, OnlyAChangeMovesTheVersion)
{
    OpenSeries seenByA = opened(a);
    OpenSeries seenByB = opened(b);
    const qlonglong read = seenByA.version();
    ASSERT_NE(read, 0);

    struct Case {
        const char* what;
        const char* yard;   // nullptr: nothing written
        bool moves;
    } const cases[] = {
        {"a claim without a write", nullptr, false},
        {"the list written back as it was read", "Yard", false},
        {"a location renamed", "Shed", true},
        {"the same again", "Shed", false},
    };
    qlonglong before = read;
    bool movedYet = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesClaim claim(a, seenByA);
        if (c.yard)
            writeLocations(a, QString::fromLatin1(c.yard));   // the scope takes the claim
        else
            ASSERT_EQ(claim.take(), Outcome::Claimed);
        EXPECT_TRUE(claim.taken());
        claim.finish();
        EXPECT_EQ(claim.changed(), c.moves);
        const qlonglong now = SeriesClaim::currentVersion(b, kMid, 1);
        EXPECT_EQ(now != before, c.moves);
        EXPECT_EQ(seenByA.version(), now) << "the window's own write never refuses its next one";
        // The change date is the day of the first save that changed the series.
        EXPECT_EQ(changeDate(b), movedYet || c.moves ? QDate::currentDate() : QDate(2025, 3, 1));
        movedYet = movedYet || c.moves;
        before = now;
    }

    // B read the series before A's change: refused, nothing of B written.
    {
        SeriesClaim claim(b, seenByB);
        EXPECT_THROW(writeLocations(b, QStringLiteral("B's yard")), SeriesClaim::Refused);
        EXPECT_EQ(claim.outcome(), Outcome::ChangedElsewhere);
    }
    fb::Transaction tr(b, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT LIST(ST_2005_LOCATION, ',') FROM (SELECT ST_2005_LOCATION FROM ST_2000 "
                             "WHERE ST_2001_MID = :M ORDER BY ST_2003_LID)"));
    st.setParam(QStringLiteral("M"), kMid);
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.text(0), QStringLiteral("Hall,Shed"));
}

TEST_P(SeriesClaimTest, UnfinishedClaimElsewhereRefusesAtOnce)
{
    OpenSeries seenByA = opened(a);
    OpenSeries seenByB = opened(b);
    auto first = std::make_unique<SeriesClaim>(a, seenByA);
    ASSERT_EQ(first->take(), Outcome::Claimed);

    // B does not wait for A's claim to end (both run on this one thread),
    // and is told that the series is being written, not that it changed.
    {
        SeriesClaim second(b, seenByB);
        EXPECT_EQ(second.take(), Outcome::HeldElsewhere);
    }

    // A's action wrote nothing: the series is B's to write again, at the
    // version both read.
    first->finish();
    first.reset();
    SeriesClaim again(b, seenByB);
    EXPECT_EQ(again.take(), Outcome::Claimed);
}

TEST_P(SeriesClaimTest, SeriesDeletedElsewhereIsSaidAsSuch)
{
    OpenSeries seenByA = opened(a);
    b.executeImmediate(QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    SeriesClaim claim(a, seenByA);
    EXPECT_EQ(claim.take(), Outcome::Deleted);
}

TEST_P(SeriesClaimTest, WritesOutsideAClaimAreUnaffected)
{
    // B's claim lives, and the database is B's too: A's writes do not join it.
    OpenSeries seenByB = opened(b);
    SeriesClaim claim(b, seenByB);
    ASSERT_FALSE(SeriesClaim::live(a));
    EXPECT_NO_THROW(writeLocations(a, QStringLiteral("Shed")));
    EXPECT_FALSE(claim.taken());
}

INSTANTIATE_TEST_SUITE_P(Engines, SeriesClaimTest, ::testing::Values(Engine::Embedded, Engine::Server),
                         [](const auto& info) {
                             return std::string(info.param == Engine::Embedded ? "Embedded" : "Server");
                         });

} // namespace
