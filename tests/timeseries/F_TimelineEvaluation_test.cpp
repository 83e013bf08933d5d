// Calculate's evaluation rows, driven through the window's button: every
// column of every row as the copy stores it, in the order and numbering the
// R script reads, Cancel part-way through the copy, and the Calculate after
// a killed one.
#include "core/KelpoAdmin.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/UserData.h"
#include "platform/AdminCredentials.h"
#include "platform/FbAttachment.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "tests/support/IndexNodes.h"
#include "tests/support/OwnLockFolder.h"
#include "tests/support/ServerDatabase.h"
#include "tests/timeseries/TimelineSeries.h"
#include "timeseries/F_Timeline.h"
#include "timeseries/Messwerte.h"
#include "timeseries/TimelineWidgets.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

using namespace seriesdb;
using namespace timelineseries;

namespace {

// A server lists a killed client's attachment until it has noticed the link
// gone and undone its work; under load that takes a while.
bool killedAttachmentGone(const QString& name, const QString& password)
{
    fb::Attachment probe;
    probe.attach({name, kelpo::adminUser(), password, "UTF8", 3});
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        fb::Transaction tr(probe, fb::Transaction::Mode::ReadOnly);
        tr.start();
        fb::Statement st(tr);
        st.setSql("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                  "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        st.execute();
        const bool alone = st.fetch() && st.value(0).toInt() == 0;
        st.close();
        tr.commit();
        if (alone)
            return true;
        QThread::msleep(100);
    }
    return false;
}

constexpr int kMid = 24001151;

QDateTime at(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, text.contains(',') ? "dd.MM.yyyy HH:mm:ss,zzz" : "dd.MM.yyyy HH:mm:ss");
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// One reading of import imid, every column given (an invalid QVariant is NULL).
void reading(int imid, int rsid, int isid, const QVariant& date, const QString& time, const QVariant& caption,
             const QVariant& value, const QVariant& pSize = 0.1, const QVariant& dn = 1.0,
             const QVariant& pClass = 3, const QVariant& units = 20)
{
    exec("INSERT INTO ST_11100 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {kMid, imid, rsid, isid, QVariant(), date, at(time), pClass, caption, 7, pSize, units, value, units, dn});
}

void importHead(int imid, int sid)
{
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11030_LOADSUCCESS) "
         "VALUES (?, ?, ?, 1)",
         {kMid, imid, sid});
}

class CalculateTest : public SeriesDbTest {
protected:
    void SetUp() override
    {
        SeriesDbTest::SetUp();
        oldHome = qgetenv("KELPO_HOME");
        home = dir.path();
        qputenv("KELPO_HOME", home.toUtf8());
        QLocale::setDefault(QLocale(QLocale::English));
        loginname = QStringLiteral("tester");
        session.userApplications = {QStringLiteral("Measurement")};
        session.userInstitute = 1;
        Session = &session;
        log = home + "/runner.log";
        const QString runner = home + "/runner";
        QFile script(runner);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Records its environment.
        script.write(("#!/bin/sh\nenv > '" + log + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(home + "/kelpo.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[KELPO]\nRScript=" + runner + "\n").toUtf8());
    }
    void TearDown() override
    {
        w.reset();
        testsupport::unguardProgramWrites();
        Session = nullptr;
        QLocale::setDefault(QLocale::system());
        qputenv("KELPO_HOME", oldHome);
        SeriesDbTest::TearDown();
    }

    // Two sample links. The first one's window crosses midnight, so its
    // readings come from three ranges: those stored without a date (on
    // 01.01.1900) before and after midnight, then the dated ones; two
    // channels share time stamps. The second holds the NULLs, an empty, a blank
    // and a blank-ended caption, the zero date and milliseconds, and its sample
    // has a later import that Calculate does not read.
    // kMore readings more on the first link, one each 100 ms.
    static constexpr int kMore = 20000;
    void moreReadings()
    {
        exec(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                     "INSERT INTO ST_11100 VALUES (%2, 1, 1000 + :I, 1, NULL, DATE '2024-03-01', "
                     "DATEADD(:I * 100 MILLISECOND TO TIMESTAMP '2024-03-01 22:10:00'), 3, 'More', 7, 0.1, 20, "
                     "1, 20, 1); I = I + 1; END END")
                 .arg(kMore)
                 .arg(kMid));
    }

    // A Calculate of both links in a program of its own, killed once it has
    // copied half of the first link's readings.
    static void killCalculateHalfway(const QString& database, const QString& password)
    {
        QProcess killed;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELPO_ADMIN_PASSWORD", password);
        testsupport::giveOwnLockFolder(killed, QFileInfo(database.section(':', -1)).absolutePath(), env);
        killed.start(QCoreApplication::applicationDirPath() + "/test_helper_killed_calculate",
                     {database, QString::number(kMid), "4", QString::number(kMore / 2),
                      QString("01.03.2024 22:00|02.03.2024 02:00|1|%1|4|1").arg(kMid),
                      QString("01.03.2024 09:00|01.03.2024 09:01|2|%1|5|1").arg(kMid)});
        ASSERT_TRUE(killed.waitForFinished(120000));
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    }

    // A Calculate of the second link killed before it copied a row: its mark stays.
    static void killCalculateAtItsStart(const QString& database)
    {
        QProcess killed;
        testsupport::giveOwnLockFolder(killed, QFileInfo(database).absolutePath());
        killed.start(QCoreApplication::applicationDirPath() + "/test_helper_killed_calculate",
                     {database, QString::number(kMid), "4", "0",
                      QString("01.03.2024 09:00|01.03.2024 09:01|2|%1|5|1").arg(kMid)});
        ASSERT_TRUE(killed.waitForFinished(120000));
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    }

    // The marks of killed writes in the program folder.
    QStringList marks() const
    {
        return QDir(home + "/Temporary").entryList({"KelpoBulkWrite.*"}, QDir::Files | QDir::Hidden);
    }

    void twoLinks()
    {
        header(kMid, "01.03.2024", "02.03.2024");
        activities(kMid, {{1, "01.03.2024 08:00", "02.03.2024 12:00"}});
        samples(kMid, {1, 2});
        points(kMid, {{1, 4, 1, "01.03.2024 22:00", "02.03.2024 02:00", "01.03.2024 22:00", "02.03.2024 02:00"},
                      {2, 5, 1, "01.03.2024 09:00", "01.03.2024 09:01", "01.03.2024 09:00", "01.03.2024 09:01"}});
        importHead(1, 1);
        const QVariant day1 = QDate(2024, 3, 1), day2 = QDate(2024, 3, 2);
        reading(1, 1, 1, day1, "01.03.2024 21:59:59", "Ch A", 1.5);
        reading(1, 2, 2, day1, "01.03.2024 22:00:00", "Ch B", 2.25);
        reading(1, 3, 1, day1, "01.03.2024 22:00:00", "Ch A", 3.0);
        reading(1, 4, 1, day1, "01.03.2024 23:30:00,250", "Ch A", 0.1);
        reading(1, 5, 1, day2, "02.03.2024 00:00:00", "Ch A", 1e-7);
        reading(1, 7, 1, day2, "02.03.2024 02:00:00", "Ch A", 5.0);
        reading(1, 6, 2, day2, "02.03.2024 02:00:00", "Ch B", 6.0);
        reading(1, 8, 1, day2, "02.03.2024 02:00:01", "Ch A", 7.0);
        reading(1, 9, 3, QVariant(), "01.01.1900 23:00:00", "No date", 8.0);
        reading(1, 10, 3, QVariant(), "01.01.1900 01:00:00", "No date", 9.0);
        reading(1, 11, 3, QVariant(), "01.01.1900 03:00:00", "No date", 10.0);
        importHead(2, 2);
        reading(2, 1, 1, day1, "01.03.2024 09:00:00", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                QVariant());
        reading(2, 2, 1, day1, "01.03.2024 09:00:00,500", "", 12345678.901234567);
        reading(2, 3, 2, QDate(1899, 12, 30), "01.03.2024 09:00:30", "Blank ", -0.000123456789012345, 2.5e-9,
                123.456);
        reading(2, 4, 2, day1, "01.03.2024 09:00:45", " ", -0.0);
        reading(2, 5, 2, day1, "01.03.2024 09:01:00", "X", 1e300, 0.1, 1.0, QVariant(), QVariant());
        importHead(3, 2);
        reading(3, 1, 1, day1, "01.03.2024 09:00:10", "Later import", 99.0);
        // Three rows of an earlier calculation, and a row of another series.
        for (int rid = 0; rid < 3; ++rid)
            exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (?, 1, ?)",
                 {kMid, rid});
        exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (?, 1, 0)",
             {kMid + 1});
    }

    TF_Timeline& show()
    {
        // As in the program: no write of a series' rows without its claim.
        testsupport::guardProgramWrites();
        w = std::make_unique<TF_Timeline>();
        w->entrySeries = [] { return QString::number(kMid); };
        w->show();
        return *w;
    }

    static QStringList changeDate()
    {
        return rows(QStringLiteral("SELECT ST_0030_CHANGEDATE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    }
    static QStringList evaluationRows()
    {
        return rows("SELECT ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID, ST_15005_AID_LINK_RID, ST_15006_AID, "
                    "CAST(ST_15009_DATE AS VARCHAR(12)), CAST(ST_15010_TIME AS VARCHAR(30)), ST_15020_PCLASS, "
                    "'[' || ST_15030_CAPTION || ']', ST_15031_CAPGROUP, ST_15040_P_SIZE, ST_15041_P_SIZE_UNIT, "
                    "ST_15050_VALUE, ST_15051_VALUE_UNIT, ST_15061_DN_FACTOR "
                    "FROM ST_15000 ORDER BY ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID");
    }

    QByteArray oldHome;
    QTemporaryDir dir;
    QString home;
    QString log;
    TKelpoSession session;
    std::unique_ptr<TF_Timeline> w;
};

// What Calculate stores for the two links as evaluation 4: the rows of the
// earlier calculation are gone, the other series' row stays.
const QStringList kStored{
    "24001151|4|0|4|1|<null>|1900-01-01 23:00:00.0000|3|[No date]|7|0.1|20|8|20|1",
    "24001151|4|1|4|1|<null>|1900-01-01 01:00:00.0000|3|[No date]|7|0.1|20|9|20|1",
    "24001151|4|2|4|1|2024-03-01|2024-03-01 22:00:00.0000|3|[Ch B]|7|0.1|20|2.25|20|1",
    "24001151|4|3|4|1|2024-03-01|2024-03-01 22:00:00.0000|3|[Ch A]|7|0.1|20|3|20|1",
    "24001151|4|4|4|1|2024-03-01|2024-03-01 23:30:00.2500|3|[Ch A]|7|0.1|20|0.1|20|1",
    "24001151|4|5|4|1|2024-03-02|2024-03-02 00:00:00.0000|3|[Ch A]|7|0.1|20|0.0000001|20|1",
    "24001151|4|6|4|1|2024-03-02|2024-03-02 02:00:00.0000|3|[Ch A]|7|0.1|20|5|20|1",
    "24001151|4|7|4|1|2024-03-02|2024-03-02 02:00:00.0000|3|[Ch B]|7|0.1|20|6|20|1",
    "24001151|4|8|5|1|2024-03-01|2024-03-01 09:00:00.0000|<null>|<null>|7|<null>|<null>|<null>|<null>|<null>",
    "24001151|4|9|5|1|2024-03-01|2024-03-01 09:00:00.5000|3|<null>|7|0.1|20|12345678.901234567|20|1",
    "24001151|4|10|5|1|<null>|2024-03-01 09:00:30.0000|3|[Blank ]|7|0.0000000025|20|-0.000123456789012345|20|123.456",
    "24001151|4|11|5|1|2024-03-01|2024-03-01 09:00:45.0000|3|[ ]|7|0.1|20|0|20|1",
    "24001151|4|12|5|1|2024-03-01|2024-03-01 09:01:00.0000|<null>|[X]|7|0.1|<null>|1" + QString(300, '0') +
        "|<null>|1",
    "24001152|1|0|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"};

TEST_F(CalculateTest, StoresEveryColumnOfTheShownLinksReadingsInOrder)
{
    twoLinks();
    show();
    ASSERT_EQ(w->Chart2->lineCount(), 2);
    QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(evaluationRows(), kStored);
    EXPECT_TRUE(w->statusBar()->currentMessage().startsWith("Calculate: evaluation 4 with 13 readings stored"))
        << w->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(changeDate(), QStringList{QDate::currentDate().toString("dd.MM.yyyy")}) << "the series' change date";
}

// Viewing is open to all, but Calculate writes the series' rows and starts
// R: only with the role "Measurement", and only for a series of the user's
// own institute. R gets no administrator password.
TEST_F(CalculateTest, NeedsTheRoleMeasurementAndASeriesOfTheUsersOwnInstitute)
{
    twoLinks();
    show();
    ASSERT_EQ(w->Chart2->lineCount(), 2);
    const QStringList before = evaluationRows();
    struct Case {
        QStringList applications;
        int institute;
        QString says;
    };
    const Case cases[] = {
        {{"Data Export"}, 1, "Calculate needs the role \"Measurement\", which user tester does not hold."},
        {{}, 1, "Calculate needs the role \"Measurement\", which user tester does not hold."},
        {{"Measurement"}, 7,
         "Series 24001151 is a series of institute 1: Calculate writes only series of your own institute (7). "
         "Nothing was stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        session.userApplications = c.applications;
        session.userInstitute = c.institute;
        msgs.clear();
        QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.lastText(), c.says);
        EXPECT_EQ(evaluationRows(), before);
        EXPECT_FALSE(QFile::exists(log));
    }

    session.userApplications = {"Data Export", "Measurement"};
    session.userInstitute = 1;
    // Nothing shown: nothing to write for (no database error behind the progress box).
    w->messserienr.clear();
    msgs.clear();
    QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
    EXPECT_EQ(msgs.lastText(), "No series is shown: double-click one in the list of measurement series first.");
    EXPECT_EQ(evaluationRows(), before);
    w->messserienr = QString::number(kMid);

    const QByteArray old = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", "s3cret-probe");
    msgs.clear();
    QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
    qputenv("KELPO_ADMIN_PASSWORD", old);
    if (old.isNull())
        qunsetenv("KELPO_ADMIN_PASSWORD");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(evaluationRows(), kStored);
    QFile recorded(log);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "the runner did not run";
    const QString env = QString::fromUtf8(recorded.readAll());
    EXPECT_TRUE(env.contains("PATH=")) << "the runner did not run";
    EXPECT_FALSE(env.contains("s3cret-probe"));
}

// The copy runs a statement per chunk of readings and ends a chunk only
// between two time stamps: with one reading per chunk the readings of one
// time stamp still come together, none twice, none lost. Each chunk is heard.
TEST_F(CalculateTest, CopiesInChunksTheSameRows)
{
    twoLinks();
    const std::vector<TEvaluationLink> links{{"01.03.2024 22:00", "02.03.2024 02:00", 1, kMid, 4, 1},
                                             {"01.03.2024 09:00", "01.03.2024 09:01", 2, kMid, 5, 1}};
    std::vector<std::pair<int, qsizetype>> heard;
    const qsizetype stored = TMesswerteBerech().copy_Messdaten(
        links, QString::number(kMid), 4,
        [&](int link, qsizetype copied) {
            heard.emplace_back(link, copied);
            return true;
        },
        1);
    EXPECT_EQ(stored, 13);
    EXPECT_EQ(evaluationRows(), kStored);
    // Before the old rows go, before each link, and after each chunk that
    // leaves readings of its range: the two readings of 22:00 came in one chunk.
    EXPECT_EQ(heard, (std::vector<std::pair<int, qsizetype>>{
                         {-1, 0}, {0, 0}, {0, 4}, {0, 5}, {0, 6}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// Cancelled once the first link is copied: the rows as they were, no script.
TEST_F(CalculateTest, CancelDuringTheCopyStoresNothing)
{
    twoLinks();
    show();
    const QStringList before = evaluationRows();
    ASSERT_EQ(before.size(), 4);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = w->findChild<QProgressDialog*>("PD_calculate");
        if (d && d->labelText().contains("sample link 2 of 2"))
            d->cancel();
    });
    watch.start(0);
    QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(evaluationRows(), before);
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(w->statusBar()->currentMessage(), "Calculate cancelled: nothing was stored and the R script did not run.");
    EXPECT_EQ(changeDate(), QStringList{"<null>"});
}

// The entries of the evaluation rows' primary key index in the file (the
// database closed meanwhile).
int primaryKeyEntries(const QString& file)
{
    NDM->disconnect();
    const int nodes = testsupport::indexNodes(file, "ST_15000").value("PK_ST_15000", -1);
    NDM->IBDb1.connect();
    return nodes;
}

// A Calculate killed halfway (before its commit) leaves its mark, and the
// engine keeps the index entries of the rows it copied once they are many:
// the next attach rebuilds the indexes of the evaluation rows before
// anything reads them, so that the index holds an entry for each stored row
// and no more, and removes the mark; the next Calculate stores its rows.
TEST_F(CalculateTest, TheAttachAfterAKilledCalculateRebuildsWhatTheKillLeft)
{
    twoLinks();
    moreReadings();
    const QStringList before = evaluationRows();
    NDM->disconnect();
    ASSERT_NO_FATAL_FAILURE(killCalculateHalfway(db.path(), kelpo::adminPassword()));
    EXPECT_EQ(marks().size(), 1);
    NDM->IBDb1.connect();
    EXPECT_EQ(marks(), QStringList());
    EXPECT_EQ(primaryKeyEntries(db.path()), before.size());
    EXPECT_EQ(evaluationRows(), before);

    show();
    QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(marks(), QStringList());
    const QStringList stored = evaluationRows();
    ASSERT_EQ(stored.size(), kStored.size() + kMore);
    EXPECT_EQ(stored.first(), kStored.first());
    EXPECT_EQ(stored.filter("|[More]|").size(), kMore);
    EXPECT_EQ(stored.last(), kStored.last());
    w.reset();
    EXPECT_EQ(primaryKeyEntries(db.path()), stored.size());
}
// A Calculate killed halfway, and the program attaching again while another
// attachment has written evaluation rows and not committed them (another
// workstation's Calculate): a rebuild of the primary key then would leave
// it without entries. That attach leaves the index as the kill left it, so
// that it still refuses a duplicate key, and keeps the mark; the next
// attach, alone, rebuilds it and removes the mark. On the file (a second
// attachment of this process) and on the loopback server.
TEST_F(CalculateTest, AnAttachWhileAnotherWritesTheRowsKeepsTheIndexAndTheMarkForALaterOne)
{
    twoLinks();
    moreReadings();
    const QStringList before = evaluationRows();
    NDM->disconnect();
    struct Place {
        QString name;
        QString password;
        bool server = false;
    };
    const QString local = home + "/local.fdb";
    ASSERT_TRUE(QFile::copy(db.path(), local));
    std::vector<Place> places{{local, kelpo::adminPassword()}};
    std::unique_ptr<testsupport::ServerDatabase> server;
    if (testsupport::ServerDatabase::available()) {
        server = std::make_unique<testsupport::ServerDatabase>(db.path());
        places.push_back({server->name(), testsupport::ServerDatabase::password(), true});
    }
    const auto keyEntries = [&](const Place& p) {
        return testsupport::indexNodes(p.name, "ST_15000", p.password).value("PK_ST_15000", -1);
    };
    const QString duplicate = "INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (?, 1, 0)";
    for (const Place& p : places) {
        SCOPED_TRACE(p.name.toStdString());
        ASSERT_NO_FATAL_FAILURE(killCalculateHalfway(p.name, p.password));
        ASSERT_EQ(marks().size(), 1);
        // A server undoes the killed attachment's work once it sees the link gone.
        if (!p.server)
            ASSERT_GT(keyEntries(p), before.size()) << "the kill left entries of rows it never stored";
        else
            ASSERT_TRUE(killedAttachmentGone(p.name, p.password)) << "the server still lists the killed attachment";

        const fb::ConnectParams login{p.name, kelpo::adminUser(), p.password, "UTF8", 3};
        NDM->IBDb1.setParams(login);
        {
            fb::Attachment other;
            other.attach(login);
            fb::Transaction write(other);
            write.start();
            fb::Statement st(write);
            st.setSql("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (?, 1, 1)");
            st.setParam(0, kMid + 1);
            st.execute();
            NDM->IBDb1.connect();
            EXPECT_EQ(marks().size(), 1) << "kept for a later attach";
            // Said once, naming the table and what to do.
            ASSERT_EQ(msgs.shown.size(), 1);
            EXPECT_TRUE(msgs.shown[0].text.startsWith("The table ST_15000 waits for the repair of its indexes"))
                << msgs.shown[0].text.toStdString();
            EXPECT_TRUE(msgs.shown[0].text.contains("kelpo-admin repair " + p.name)) << msgs.shown[0].text.toStdString();
            msgs.clear();
            st.close();
            write.rollback();
        }
        EXPECT_THROW(exec(duplicate, {kMid + 1}), fb::Error) << "the primary key holds its entries";
        NDM->disconnect();
        EXPECT_GE(keyEntries(p), before.size());

        NDM->IBDb1.connect();
        EXPECT_EQ(marks(), QStringList());
        EXPECT_EQ(evaluationRows(), before);
        EXPECT_THROW(exec(duplicate, {kMid + 1}), fb::Error);
        NDM->disconnect();
        EXPECT_EQ(keyEntries(p), before.size());
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    }
    NDM->IBDb1.setParams({db.path(), kelpo::adminUser(), kelpo::adminPassword(), "UTF8", 3});
}
// An index that a failed rebuild left without its entries, and a duplicate
// key stored meanwhile (as another workstation and the engine left them),
// then a killed Calculate's mark: the rebuild at the next attach is refused
// and the index stays empty, which the program tells, naming the index, the
// table and what to do, and the mark stays. Once the duplicate is gone the
// next attach rebuilds the index and removes the mark.
TEST_F(CalculateTest, AnIndexTheRebuildLeavesWithoutEntriesIsToldAndKeepsTheMark)
{
    twoLinks();
    const QStringList before = evaluationRows();
    NDM->disconnect();
    ASSERT_NO_FATAL_FAILURE(killCalculateAtItsStart(db.path()));
    ASSERT_EQ(marks().size(), 1);
    const fb::ConnectParams login{db.path(), kelpo::adminUser(), kelpo::adminPassword(), "UTF8", 3};
    {
        fb::Attachment other, rebuild;
        other.attach(login);
        rebuild.attach(login);
        fb::Transaction write(other);
        write.start();
        fb::Statement st(write);
        st.setSql("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (?, 2, 0)");
        st.setParam(0, kMid);
        st.execute();
        fb::Transaction alter(rebuild, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait);
        alter.start();
        fb::Statement ddl(alter);
        ddl.setSql("ALTER INDEX PK_ST_15000 ACTIVE");
        ddl.execute();
        ASSERT_THROW(alter.commit(), fb::Error);
        alter.rollback();
        st.close();
        write.rollback();
        rebuild.executeImmediate("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) "
                                 "VALUES (" + QString::number(kMid + 1) + ", 1, 0)");
    }
    // The database closed meanwhile.
    const auto keyEntries = [&] { return testsupport::indexNodes(db.path(), "ST_15000").value("PK_ST_15000", -1); };
    ASSERT_EQ(keyEntries(), 0) << "the engine's failed rebuild left the index empty";

    NDM->IBDb1.connect();
    ASSERT_EQ(msgs.shown.size(), 1);
    const QString told = msgs.shown.first().text;
    EXPECT_EQ(msgs.shown.first().icon, kelpo::MsgIcon::Warning);
    EXPECT_TRUE(told.startsWith("The index PK_ST_15000 of the table ST_15000 holds no entries")) << told.toStdString();
    EXPECT_TRUE(told.contains("ALTER INDEX PK_ST_15000 ACTIVE")) << told.toStdString();
    EXPECT_EQ(marks().size(), 1);
    NDM->disconnect();
    EXPECT_EQ(keyEntries(), 0);

    // The administrator removes the duplicate.
    {
        fb::Attachment admin;
        admin.attach(login);
        admin.executeImmediate("DELETE FROM ST_15000 WHERE ST_15001_MID = " + QString::number(kMid + 1) + " ROWS 1");
    }
    NDM->IBDb1.connect();
    EXPECT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(marks(), QStringList());
    EXPECT_EQ(evaluationRows(), before);
    NDM->disconnect();
    EXPECT_EQ(keyEntries(), before.size());
}

// A killed Calculate's mark, and another attachment that only reads: the
// rebuild would hold up that workstation's writes, so the attach leaves the
// mark and says once which table waits and what to do; a login that is
// neither the owner nor an administrator cannot see the others and is told
// so by name. The administrator's `kelpo-admin repair` refuses while the
// reader is attached and repairs once it has gone.
TEST_F(CalculateTest, ARepairThatCannotRunIsToldOnceAndTheAdministratorRunsIt)
{
    twoLinks();
    const QStringList before = evaluationRows();
    NDM->disconnect();
    ASSERT_NO_FATAL_FAILURE(killCalculateAtItsStart(db.path()));
    ASSERT_EQ(marks().size(), 1);
    const fb::ConnectParams login{db.path(), kelpo::adminUser(), kelpo::adminPassword(), "UTF8", 3};
    {
        fb::Attachment reader;
        reader.attach(login);
        fb::Transaction read(reader, fb::Transaction::Mode::ReadOnly);
        read.start();
        fb::Statement st(read);
        st.setSql("SELECT COUNT(*) FROM ST_15000");
        st.execute();
        ASSERT_TRUE(st.fetch());
        for (int attach = 0; attach < 2; ++attach) {
            NDM->IBDb1.connect();
            EXPECT_EQ(marks().size(), 1) << "a reader is another attachment: the repair waits";
            NDM->disconnect();
        }
        ASSERT_EQ(msgs.shown.size(), 1) << "told once";
        const QString told = msgs.shown[0].text;
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Warning);
        EXPECT_TRUE(told.startsWith("The table ST_15000 waits for the repair of its indexes after an interrupted "
                                    "write")) << told.toStdString();
        EXPECT_TRUE(told.contains("1 other attachment is open now")) << told.toStdString();
        EXPECT_TRUE(told.contains("kelpo-admin repair " + db.path())) << told.toStdString();
        try {
            kelpo::KelpoAdmin::repair(db.path());
            ADD_FAILURE() << "repaired beside another attachment";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains("1 other attachment is open now")) << e.what();
        }
        EXPECT_EQ(marks().size(), 1);
        st.close();
        read.commit();
    }

    msgs.clear();
    NDM->IBDb1.setParams({db.path(), "CLERK", QString(), "UTF8", 3});
    NDM->IBDb1.connect();
    NDM->disconnect();
    NDM->IBDb1.setParams(login);
    EXPECT_EQ(marks().size(), 1);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.contains("The login CLERK may not run that repair")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.shown[0].text.contains("kelpo-admin repair " + db.path())) << msgs.lastText().toStdString();

    EXPECT_EQ(kelpo::KelpoAdmin::repair(db.path()), "rebuilt the indexes of ST_15000");
    EXPECT_EQ(marks(), QStringList());
    EXPECT_TRUE(kelpo::KelpoAdmin::repair(db.path()).startsWith("nothing waits for a repair"));
    NDM->IBDb1.connect();
    EXPECT_EQ(evaluationRows(), before);
    NDM->disconnect();
    EXPECT_EQ(testsupport::indexNodes(db.path(), "ST_15000").value("PK_ST_15000", -1), before.size());
}
} // namespace
