// An Import through the exchange window that would replace a series the
// main database holds: another institute's series of the same number is
// refused (the series tables are keyed by the number alone), and the
// question for a copy of the same series says which copy is newer, with No
// as the default when the file's copy is older.
#include "core/SeriesClaim.h"
#include "core/WriteScope.h"
#include "platform/FbStatement.h"
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::EnterMessenger;
using xtest::Site;

class ImportReplace : public xtest::ClientFormTest {
protected:
    // Site a's series 4711, last changed `changed`, sent into its exchange file.
    void sendSeries(Site& a, const QDate& changed)
    {
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, 4711);
        xtest::exec(a.db, {"UPDATE ST_0000 SET ST_0030_CHANGEDATE = ?"}, {changed});
        runAt(a, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    }
    // An Import of 4711 at `site` with Enter for every answer: the one question it asked.
    kelpo::MessageRecord importWithEnter(const Site& site)
    {
        EnterMessenger enter;
        TClientForm& f = start(site);
        EXPECT_TRUE(f.exchangeReady());
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
        // The question, then the run's closing box: nothing was imported.
        EXPECT_EQ(enter.shown.size(), 2) << enter.lastText().toStdString();
        EXPECT_EQ(enter.lastText(), xtest::message(144) + '\r' + xtest::runCounts(1, 0, 0, 1));
        return enter.shown.value(0);
    }
};

// The replace question for series 4711: the two copies' change dates and the verdict.
QString question(const QString& fileDate, const QString& mainDate, int verdict)
{
    return xtest::message(82).arg(QStringLiteral("4711")) + QLatin1Char('\r') + xtest::message(83).arg(fileDate) +
           QLatin1Char('\r') + xtest::message(84).arg(mainDate) + QStringLiteral("\r\r") + xtest::message(verdict);
}

// What the copy that site 5 sent back lacks of site 7's series: its
// confidential file and materials, and the trade name of its "Basic data
// only" material, which stay at site 7 (site 5 got the series as a copy
// without confidential data carries it).
QString lacking()
{
    return QStringLiteral("\r\rThe copy in the main database holds what the file's copy lacks or would make public:\r"
                          "the confidential file \"closed.pdf\" (99007002): the file's copy lacks it, it stays\r"
                          "the confidential material \"Secret\" (product 9003, code 10): the file's copy lacks it, "
                          "it stays\r"
                          "the confidential material \"Ingredient\" (product 9004, code 5 (Basic data only)): the "
                          "file's copy lacks it, it stays\r"
                          "the confidential material \"Basic\" (product 9002, code 5 (Basic data only)): the file's "
                          "copy carries its basic data only; kept as stored here: Trade name");
}

// Site 7 holds its own series 260070109; site 8's exchange file holds a
// series of that number of institute 8. Import at site 7: refused in an
// error box naming both institutes and the number, nothing written, no
// question asked; the engine alone refuses it as well.
TEST_F(ImportReplace, AnotherInstitutesSeriesOfTheSameNumberIsRefused)
{
    constexpr int kMid = 260070109;
    const QString id = QString::number(kMid);
    Site a{7};
    Site b{8};
    xtest::seedOneNumberAtTwoSites(a, b, kMid);
    const QByteArray before = xtest::seriesDigest(a.db, kMid);

    runAt(b, true, &TClientForm::BBtn_Senden, {id});
    carry(b, a);
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    msgs.clear();
    run(f.ASG_Quelle, {id}, f.BBtn_Holen);

    // The refusal, then the run's end: nothing imported.
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    EXPECT_EQ(msgs.lastText(), xtest::message(144) + '\r' + xtest::runCounts(1, 0, 1));
    const kelpo::MessageRecord& m = msgs.shown.first();
    EXPECT_EQ(m.icon, kelpo::MsgIcon::Error) << m.text.toStdString();
    EXPECT_EQ(m.buttons.size(), 1) << "nothing to decide";
    EXPECT_EQ(m.text, xtest::message(81).arg(id, QStringLiteral("7 (I7)"), QStringLiteral("8 (I8)")));
    EXPECT_EQ(xtest::seriesDigest(a.db, kMid), before);
    EXPECT_EQ(rows(a.db, QStringLiteral("SELECT ST_0002_INSTITUTEID FROM ST_0000 WHERE ST_0001_MEASUREID = ?"), {kMid}),
              QStringList{"7"});
    stop();

    EXPECT_THROW(engineImport(a, a.exchangeFile(), kMid), exchange::OtherInstituteError);
    EXPECT_EQ(xtest::seriesDigest(a.db, kMid), before);
}

// Round 1: A exports its series, B imports it, edits names, the remark and
// the campaign, adds two materials and exports; A imports (the question
// says the file's copy is newer). Then the round-1 file, still of the same
// name, is imported at A again: the question says that the file's copy is
// older and what that costs, No is the default, and Enter keeps B's edits.
TEST_F(ImportReplace, AnOlderFileAfterANewerOneAsksWithNoAsTheDefault)
{
    Site a{7};
    Site b{5};
    const QDate aChanged = QDate::currentDate().addDays(-10);
    sendSeries(a, aChanged);
    QTemporaryDir keep;
    const QString round1 = keep.path() + QStringLiteral("/round1.fdb");
    Site::copy(a.exchangeFile(), round1);
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});
    // B's edits as its entry window stores them: a header save sets the change date.
    xtest::exec(b.db, {"UPDATE ST_7000 SET ST_7016_PRODNAME = ST_7016_PRODNAME || ' (B)' WHERE ST_7001_MID = 4711",
                       "UPDATE ST_0000 SET ST_0096_ENM_REM = 'Remark of B', ST_0040_CAMPAIGN = 'Campaign B', "
                       "ST_0030_CHANGEDATE = CURRENT_DATE WHERE ST_0001_MEASUREID = 4711",
                       "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                       "VALUES (5, 500001000001, 'Added at B')",
                       "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                       "VALUES (5, 500001000002, 'Added at B too')",
                       "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                       "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) "
                       "VALUES (4711, 5, 5, 500001000001, 0, 0, 'Added at B')",
                       "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                       "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) "
                       "VALUES (4711, 6, 5, 500001000002, 0, 0, 'Added at B too')"});
    runAt(b, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    carry(b, a);

    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString before = aChanged.toString(QStringLiteral("dd.MM.yyyy"));
    const QString series = QStringLiteral("SELECT ST_0096_ENM_REM, ST_0040_CAMPAIGN FROM ST_0000 WHERE ST_0001_MEASUREID = 4711");
    const QString names = QStringLiteral("SELECT ST_7002_MATRUN, ST_7016_PRODNAME FROM ST_7000 WHERE ST_7001_MID = 4711 "
                                         "ORDER BY ST_7002_MATRUN");
    const QStringList edited = {"1|Public (B)", "2|Basic (B)",  "3|Secret",
                                "4|Ingredient", "5|Added at B", "6|Added at B too"};
    {
        SCOPED_TRACE("the newer file");
        runAt(a, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_EQ(msgs.shown.first().text, question(today, before, 86) + lacking());
        EXPECT_EQ(rows(a.db, series), QStringList{"Remark of B|Campaign B"});
        ASSERT_EQ(rows(a.db, names), edited);
    }
    const QByteArray edits = xtest::seriesDigest(a.db, 4711);

    SCOPED_TRACE("the older file of round 1");
    Site::copy(round1, a.exchangeFile());
    const kelpo::MessageRecord m = importWithEnter(a);
    EXPECT_EQ(m.text, question(before, today, 87));
    EXPECT_EQ(m.buttons, (QStringList{"Replace", "No"}));
    EXPECT_EQ(m.answer, 1) << "No is the default";
    EXPECT_EQ(xtest::seriesDigest(a.db, 4711), edits);
    EXPECT_EQ(rows(a.db, names), edited);
}

// Site 7 saves an activity's description today, a save of the activities
// page claimed as the entry window claims it, after B's copy of five days
// ago went into the file: the series' change date is today's, and the
// question says that the main database's copy is newer, No the default.
TEST_F(ImportReplace, APageSaveTodayMakesTheMainCopyTheNewer)
{
    Site a{7};
    Site b{5};
    const QDate atB = QDate::currentDate().addDays(-5);
    sendSeries(a, QDate::currentDate().addDays(-10));
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});
    xtest::exec(b.db, {"UPDATE ST_0000 SET ST_0040_CAMPAIGN = 'Campaign B', ST_0030_CHANGEDATE = ?"}, {atB});
    runAt(b, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    carry(b, a);

    {
        fb::Attachment att;
        att.attach(xtest::login(a.db));
        kelpo::OpenSeries seen;
        seen.open(4711, 7, kelpo::SeriesClaim::currentVersion(att, 4711, 7));
        kelpo::SeriesClaim claim(att, seen);
        {
            kelpo::WriteScope scope(att);
            fb::Statement& st = scope.statement(
                QStringLiteral("UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Filling, edited at A' WHERE ST_5001_MID = ?"));
            st.setParam(0, 4711);
            st.execute();
            scope.commit();
        }
        claim.finish();
        ASSERT_TRUE(claim.changed());
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(rows(a.db, QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = 4711")),
              QStringList{today});

    const kelpo::MessageRecord m = importWithEnter(a);
    EXPECT_EQ(m.text, question(atB.toString(QStringLiteral("dd.MM.yyyy")), today, 87) + lacking());
    EXPECT_EQ(m.answer, 1) << "No is the default";
    EXPECT_EQ(rows(a.db, QStringLiteral("SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = 4711")),
              QStringList{"Filling, edited at A"});
}

// The institute's first database made a file confidential and a product
// "Basic data only" after its export; the second database's older copy comes
// back whole. The question names both with their codes here and in the file;
// replaced, the closing box names them again, and the product stays out of
// the master.
TEST_F(ImportReplace, TheQuestionAndTheClosingBoxNameWhatTheReplaceLowers)
{
    constexpr int kMid = 260070195;
    const QString id = QString::number(kMid);
    Site a{7}, second{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    const QString pid = QString::number(qint64(a.user) * 1000000 + 2);
    xtest::exec(a.db,
                {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                 "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (?, 5, 7, ?, 0, 0, 'LaterSecret')"},
                {kMid, pid});
    xtest::exec(a.db, {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                       "VALUES (7, ?, 'LaterSecret')"},
                {pid});
    runAt(a, true, &TClientForm::BBtn_Senden, {id});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {id});

    xtest::exec(a.db, {"UPDATE ST_2500 SET ST_2540_SECRET = 1 WHERE ST_2502_FILE_ID = 99007001"});
    xtest::exec(a.db, {"UPDATE ST_7000 SET ST_7050_PROD_CODE = 5 WHERE ST_7007_PRODUCTID = ?",
                       "DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"},
                {pid});
    runAt(second, true, &TClientForm::BBtn_Senden, {id});
    carry(second, a);

    TClientForm& f = start(a);
    msgs.clear();
    run(f.ASG_Quelle, {id}, f.BBtn_Holen);
    stop();
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    const QString file = QStringLiteral("the confidential file \"open.pdf\" (99007001): code 1 here, public in the file");
    const QString product = QStringLiteral("the product \"LaterSecret\" (%1): code 5 (Basic data only) here, public in "
                                           "the file")
                                .arg(pid);
    for (const QString& box : shownTexts())
        EXPECT_TRUE(box.contains(file) && box.contains(product)) << box.toStdString();
    EXPECT_TRUE(msgs.shown[1].text.startsWith(xtest::runCounts(1, 1) + QLatin1Char('\r') + xtest::message(95)))
        << msgs.shown[1].text.toStdString();
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT ST_2540_SECRET FROM ST_2500 WHERE ST_2502_FILE_ID = 99007001")),
              QStringLiteral("0"));
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid}),
              QStringLiteral("0"));
}

} // namespace
