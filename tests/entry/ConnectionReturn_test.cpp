// The entry window keeps its database: an outside program started from the
// start window (a stand-in that records how it found the database), and a
// server that goes away and comes back (a relay in front of the loopback
// server). Edits typed before stay on screen and are stored by the next save.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TXEdit.h"
#include "core/ProgramFiles.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/PremisesPage.h"
#include "platform/Process.h"
#include "platform/FbStatement.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr int kMid = 2501077;

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ConnectionReturn : public testsupport::WindowFixture {
protected:
    void TearDown() override
    {
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    kelpo::PremisesPage& premises() const { return *qobject_cast<kelpo::PremisesPage*>(window->TS_1000); }

    // The series open with an edit typed and not saved.
    void typeEdit(const QString& size)
    {
        storeFixtureSeriesOnce();
        openSeries(kMid);
        window->PC_Eingabe->setCurrentWidget(window->TS_1000);
        retype(size);
    }
    void retype(const QString& size)
    {
        premises().XE_1020->setFocus();
        premises().XE_1020->selectAll();
        QTest::keyClicks(premises().XE_1020, size);
    }
    void storeFixtureSeriesOnce()
    {
        if (testsupport::queryRows(QStringLiteral("SELECT 1 FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid))
                .isEmpty())
            testsupport::storeFixtureSeries(kMid);
    }
    QStringList stored() const
    {
        return testsupport::queryRows(
            QStringLiteral("SELECT ST_1020_PREMSIZE FROM ST_1000 WHERE ST_1001_MID = %1").arg(kMid));
    }

    // A stand-in of the program in the program folder: `body` runs after it
    // has recorded its arguments and how many handles of the database file
    // this test process holds.
    void standIn(const QString& name, const QString& body = QString())
    {
        QFile f(home + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n"
                               "printf '%s fdb=%s\\n' \"$(basename \"$0\")\" "
                               "\"$(ls -l /proc/%1/fd 2>/dev/null | grep -c 'kelpo.fdb')\" >> '%2'\n%3\n")
                    .arg(::getpid())
                    .arg(log(), body)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString log() const { return home + QStringLiteral("/calls.log"); }
};

TEST_F(ConnectionReturn, AnOutsideProgramOnTheEmbeddedDatabaseKeepsTheEditsForTheSave)
{
    showWindow();
    standIn(kelpo::ProgramFiles::kExchange, QStringLiteral("sleep 0.5"));
    F_Startseite = new TF_Startseite;
    Session->entryWindow = window.get();
    typeEdit(QStringLiteral("typed before the exchange"));
    msgs.clear();

    // While the program runs, the whole program waits behind the notice.
    bool sawNotice = false;
    bool inputWithoutConnection = false;
    QString noticeText;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* modal = QApplication::activeModalWidget();
        if (!modal && !NDM->connected())
            inputWithoutConnection = true;
        if (sawNotice || !modal || modal->objectName() != QLatin1String("PD_outside") || NDM->connected())
            return;
        sawNotice = true;
        EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
        noticeText = qobject_cast<QProgressDialog*>(modal)->labelText();
        // A click on Save meanwhile goes nowhere.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          window->SB_Speichern->mapTo(window.get(), window->SB_Speichern->rect().center()));
    });
    watch.start(20);
    F_Startseite->SPB_DataClick();
    watch.stop();

    EXPECT_TRUE(sawNotice);
    EXPECT_FALSE(inputWithoutConnection);
    EXPECT_TRUE(noticeText.contains(QStringLiteral("Kelpo_Exchange works on the database"))) << noticeText.toStdString();
    EXPECT_EQ(readFile(log()), QStringLiteral("Kelpo_Exchange fdb=0\n")) << "started while holding the database";
    EXPECT_TRUE(NDM->connected()) << "the connection is back when the program has ended";
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("typed before the exchange"));
    EXPECT_EQ(stored(), QStringList{"typed before the exchange"}) << "saved before the program got the database";

    window->SB_Speichern->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"typed before the exchange"});

    // Exit works: the save question, then both windows close.
    window->PC_Eingabe->setCurrentWidget(window->TS_1000);
    premises().XE_1020->clear();
    QTest::keyClicks(premises().XE_1020, QStringLiteral("typed before exit"));
    msgs.queueAnswer(0);
    F_Startseite->show();
    EXPECT_TRUE(F_Startseite->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(NDM->connected());
    testsupport::connectNdm(homeDb());
    EXPECT_EQ(stored(), QStringList{"typed before exit"});
}

TEST_F(ConnectionReturn, AFailedReopenIsShownAndTheNextActionTriesAgain)
{
    showWindow();
    // The program takes the database file away while it runs.
    standIn(kelpo::ProgramFiles::kExport,
            QStringLiteral("mv '%1' '%1.away'").arg(homeDb()));
    F_Startseite = new TF_Startseite;
    Session->entryWindow = window.get();
    typeEdit(QStringLiteral("typed before the export"));
    msgs.clear();

    msgs.queueAnswer(1);   // Cancel on the Retry box
    F_Startseite->SB_ExportClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith(QStringLiteral("After Kelpo_Export the database could not be opened "
                                                             "again. Your windows and your edits are kept")))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Retry", "Cancel"}));
    EXPECT_FALSE(NDM->connected());

    // Closing works without the database: with an edit typed meanwhile it
    // offers to close without saving.
    retype(QStringLiteral("typed after the export"));
    msgs.queueAnswer(1);   // not now
    EXPECT_FALSE(window->close());
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_TRUE(msgs.shown[1].text.startsWith(QStringLiteral("The database cannot take a save now")))
        << msgs.shown[1].text.toStdString();
    EXPECT_EQ(msgs.shown[1].buttons, (QStringList{"Close without saving", "Cancel"}));
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("typed after the export"));

    // The file is back: the next Save opens the database and stores the edit.
    ASSERT_TRUE(QFile::rename(homeDb() + QStringLiteral(".away"), homeDb()));
    window->SB_Speichern->click();
    EXPECT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    EXPECT_TRUE(NDM->connected());
    EXPECT_EQ(stored(), QStringList{"typed after the export"});

    // Without the database the window closes when the user says so.
    NDM->release();
    ASSERT_TRUE(QFile::rename(homeDb(), homeDb() + QStringLiteral(".away")));
    NDM->IBDb1.setReopenOnUse(true);
    retype(QStringLiteral("typed at the end"));
    msgs.queueAnswer(0);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(QFile::rename(homeDb() + QStringLiteral(".away"), homeDb()));
}

// The same window on the loopback server, reached through a relay.
class ServerConnection : public ConnectionReturn {
protected:
    void SetUp() override
    {
        if (!testsupport::ServerDatabase::available())
            GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
        ConnectionReturn::SetUp();
        server = std::make_unique<testsupport::ServerDatabase>(db.path());
        oldPassword = qgetenv("KELPO_ADMIN_PASSWORD");
        qputenv("KELPO_ADMIN_PASSWORD", testsupport::ServerDatabase::password().toUtf8());
        QFile ini(home + QStringLiteral("/kelpo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[KELPO]\r\nNetz=1\r\nHost=127.0.0.1/%1\r\ndbPfad=%2\r\nScaled=false\r\n")
                      .arg(relay.port())
                      .arg(server->folder())
                      .toUtf8());
    }
    void TearDown() override
    {
        if (!server)
            return;
        ConnectionReturn::TearDown();
        qputenv("KELPO_ADMIN_PASSWORD", oldPassword);
    }

    // The attachment's own id on the server.
    static qlonglong attachmentId()
    {
        return testsupport::queryRows(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).value(0).toLongLong();
    }

    testsupport::TcpProxy relay;
    std::unique_ptr<testsupport::ServerDatabase> server;
    QByteArray oldPassword;
};

TEST_F(ServerConnection, AServerThatStopsAndStartsTakesTheEditsTypedMeanwhile)
{
    showWindow();
    ASSERT_EQ(NDM->IBDb1.params().database, server->name(relay.port()));
    typeEdit(QStringLiteral("saved before"));
    window->SB_Speichern->click();
    ASSERT_EQ(stored(), QStringList{"saved before"});

    relay.stop();
    premises().XE_1020->setText(QStringLiteral("typed while the server was away"));
    msgs.clear();
    window->SB_Speichern->click();
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString() << " / " << msgs.shown.value(0).text.toStdString();
    // The sentence comes first, without a bare "database-error:" line above it.
    EXPECT_TRUE(msgs.shown[0].text.startsWith(
        QStringLiteral("The database server (127.0.0.1, port %1) cannot be reached. Nothing was saved, and your "
                       "edits are kept on the screen.")
            .arg(relay.port())))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("typed while the server was away"));

    relay.start();
    window->SB_Speichern->click();
    EXPECT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"typed while the server was away"});

    // Stopped and started while nobody worked: the next save goes through.
    relay.stop();
    relay.start();
    premises().XE_1020->setText(QStringLiteral("typed after a quiet outage"));
    window->SB_Speichern->click();
    EXPECT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"typed after a quiet outage"});
}

// Workstation B makes a series of its own (New, running number, Save); the
// server stops and starts. B's next action is a double click on another
// user's series in the overview: it opens (or, with the server still away,
// says so and opens at the next double click), and every Save of it stores
// what is typed.
TEST_F(ServerConnection, AnOpenFromTheOverviewAfterARestartThenSavesStoreWhatIsTyped)
{
    showWindow();
    storeFixtureSeriesOnce();
    testsupport::supportExecute(
        QStringLiteral("UPDATE ST_0000 SET ST_0003_USERID = 2 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    kelpo::SeriesPage& page = seriesPage();
    // The overview as the series page shows it (filled before the outage).
    auto doubleClickOverview = [&](int mid) {
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        int row = 0;
        for (int r = 1; r < page.ASG_0000->RowCount(); ++r)
            if (page.ASG_0000->Cells(0, r).trimmed() == QString::number(mid))
                row = r;
        ASSERT_GT(row, 0) << "the overview lists " << mid;
        page.ASG_0000->setRow(row);
        const QRect cell = page.ASG_0000->CellRect(0, row);
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseDClick(page.ASG_0000->viewport(), Qt::LeftButton, {}, cell.center());
    };
    auto typeAndSave = [&](const QString& size, const QString& code) {
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        page.XE_0010->clear();
        QTest::keyClicks(page.XE_0010, code);
        window->SB_Speichern->click();
        window->PC_Eingabe->setCurrentWidget(window->TS_1000);
        premises().XE_1020->clear();
        QTest::keyClicks(premises().XE_1020, size);
        window->SB_Speichern->click();
    };
    auto storedCode = [&] {
        return testsupport::queryRows(
            QStringLiteral("SELECT ST_0010_INTERN_CODE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    };

    struct Case {
        const char* what;
        bool awayDuringOpen;
    } const cases[] = {{"started again before the open", false}, {"still away at the first open", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B's own series: New, a begin date, a running number, Save.
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        window->SB_neue->click();
        page.DE_0042->setDatum(kelpo::fromQDate(QDate::currentDate()));
        page.XE_0001->setFocus();
        QTest::keyClicks(page.XE_0001, c.awayDuringOpen ? QStringLiteral("8") : QStringLiteral("7"));
        window->SB_Speichern->click();
        const QString own = window->series.messserieNr;
        ASSERT_FALSE(own.isEmpty()) << msgs.lastText().toStdString();
        ASSERT_NE(own, QString::number(kMid));
        page.fill_ASG_0000();
        // The number field has the focus: the click into the overview leaves it.
        window->activateWindow();
        page.XE_messserie->setFocus();
        QApplication::processEvents();
        relay.stop();
        if (!c.awayDuringOpen)
            relay.start();
        msgs.clear();
        doubleClickOverview(kMid);
        if (c.awayDuringOpen) {
            // The reads failed: said as such, never as a deletion or a
            // number that is not stored, and the window stays on its series.
            ASSERT_FALSE(msgs.shown.isEmpty());
            for (const auto& m : msgs.shown) {
                EXPECT_TRUE(m.text.contains(QStringLiteral("cannot be reached"))) << m.text.toStdString();
                EXPECT_TRUE(m.text.contains(QStringLiteral("repeat the action:"))) << m.text.toStdString();
            }
            EXPECT_EQ(window->series.messserieNr, own);
            EXPECT_EQ(page.ASG_0000->Cells(0, page.ASG_0000->Row()).trimmed(), own)
                << "the overview highlights the series shown";
            relay.start();
            msgs.clear();
            doubleClickOverview(kMid);
        }
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        ASSERT_EQ(window->series.messserieNr, QString::number(kMid));
        EXPECT_EQ(page.XE_messserie->text(), QString::number(kMid));
        EXPECT_EQ(page.ASG_0000->Cells(0, page.ASG_0000->Row()).trimmed(), QString::number(kMid));

        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const QString size = QStringLiteral("%1 staff, %2").arg(i).arg(c.what);
            const QString code = QStringLiteral("B-%1-%2").arg(i).arg(c.awayDuringOpen);
            typeAndSave(size, code);
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            EXPECT_EQ(premises().XE_1020->text(), size) << "the typed text stays shown";
            EXPECT_EQ(page.XE_0010->text(), code);
            EXPECT_EQ(stored(), QStringList{size});
            EXPECT_EQ(storedCode(), QStringList{code});
        }
    }
}

// A Save while the server is away, on a page whose failed save shows the
// stored rows again: the edits stay, as the message says, and the Save once
// the server is back stores them.
TEST_F(ServerConnection, ASaveWhileTheServerIsAwayKeepsTheEditsOfEveryPage)
{
    showWindow(1280, QSize(1280, 900));
    storeFixtureSeriesOnce();
    // Samples with their device, which a sample needs.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = 1"));
    using T = TTreeMaker;
    const struct {
        int node;
        const char* field;
        const char* table;   // with the column that holds what is typed
    } cases[] = {
        {T::kWorkers, "XE_8021", "ST_8000 WHERE ST_8001_MID = %1 AND ST_8021_JOBNAME = '7'"},
        {T::kWorkerTimes, "M_5890", "ST_5800 WHERE ST_5801_MID = %1 AND ST_5890_REM_WORKING = '7'"},
        {T::kRmm, "XE_4042", "ST_4000 WHERE ST_4001_MID = %1 AND ST_4042_ACH = 7"},
        {T::kLocations, "XE_2005", "ST_2000 WHERE ST_2001_MID = %1 AND ST_2005_LOCATION = '7'"},
        {T::kSamples, "M_3032", "ST_3000 WHERE ST_3001_MID = %1 AND ST_3032_IMPACT_DESC = '7'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Each page as the series stores it.
        choose(T::kMeasurement);
        openSeries(kMid);
        choose(c.node);
        auto* field = window->findChild<QWidget*>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        auto* line = qobject_cast<QLineEdit*>(field);
        auto* memo = qobject_cast<QPlainTextEdit*>(field);
        ASSERT_TRUE(line || memo);
        field->setFocus();
        line ? line->selectAll() : memo->selectAll();
        QTest::keyClicks(field, QStringLiteral("7"));
        const auto shown = [&] { return line ? line->text() : memo->toPlainText(); };
        const auto stored = [&] {
            return testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(c.table).arg(kMid));
        };

        relay.stop();
        msgs.clear();
        window->SB_Speichern->click();
        ASSERT_FALSE(msgs.shown.isEmpty());
        for (const auto& m : msgs.shown) {
            EXPECT_TRUE(m.text.contains(QStringLiteral("cannot be reached"))) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(QStringLiteral("repeat the action"))) << m.text.toStdString();
        }
        EXPECT_EQ(shown(), QStringLiteral("7"));

        relay.start();
        msgs.clear();
        window->SB_Speichern->click();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(shown(), QStringLiteral("7"));
        EXPECT_EQ(stored(), QStringList{"1"});
    }
}

// The server stops and starts while nobody works: the first action of the
// window that reads or writes, whatever it is, finds the server back and
// says nothing.
TEST_F(ServerConnection, TheFirstActionAfterAQuietRestartGoesThrough)
{
    showWindow(1280, QSize(1280, 900));
    storeFixtureSeriesOnce();
    kelpo::SeriesPage& page = seriesPage();
    auto leaveRunningNumber = [&] {
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        window->SB_neue->click();
        page.XE_0001->setFocus();
        QTest::keyClicks(page.XE_0001, QStringLiteral("9"));
        relay.stop();
        relay.start();
        QTest::keyClick(page.XE_0001, Qt::Key_Tab);
        EXPECT_EQ(window->series.messserieNr.right(2), QStringLiteral("09"));
    };
    auto navigationClick = [&] {
        openSeries(kMid);
        relay.stop();
        relay.start();
        kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*window->Tree1->model(), TTreeMaker::kRmm);
        ASSERT_NE(node, nullptr);
        const QRect at = window->Tree1->nodeRect(node);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(window->Tree1->viewport(), Qt::LeftButton, {}, at.center());
        EXPECT_EQ(window->PC_Eingabe->currentWidget(), window->TS_4000);
    };
    auto cancelOnTheSeriesPage = [&] {
        openSeries(kMid);
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        page.XE_0010->setFocus();
        QTest::keyClicks(page.XE_0010, QStringLiteral("x"));
        relay.stop();
        relay.start();
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.XE_0010->text(), QStringLiteral("FIX-%1").arg(kMid));
    };
    const struct {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"leaving the running number of a new series", leaveRunningNumber},
        {"a navigation click", navigationClick},
        {"Cancel on the series page", cancelOnTheSeriesPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->activateWindow();
        QApplication::processEvents();
        msgs.clear();
        c.action();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    }
}

TEST_F(ServerConnection, OutsideProgramsAttachBesideTheOpenConnection)
{
    for (const QString& name : {kelpo::ProgramFiles::kExchange, kelpo::ProgramFiles::kExport,
                                kelpo::ProgramFiles::kProto, kelpo::ProgramFiles::kClient})
        standIn(name);
    showWindow();
    F_Startseite = new TF_Startseite;
    Session->entryWindow = window.get();
    struct Case {
        const char* what;
        std::function<void()> press;
        QString program;
        bool sameAttachment;   // the updates rebuild it from the settings afterwards
    };
    TF_Startseite* s = F_Startseite;
    const Case cases[] = {
        {"Data Exchange", [&] { s->SPB_DataClick(); }, kelpo::ProgramFiles::kExchange, true},
        {"Export", [&] { s->SB_ExportClick(); }, kelpo::ProgramFiles::kExport, true},
        {"Protocol", [&] { s->SPB_ProtokollClick(); }, kelpo::ProgramFiles::kProto, true},
        {"Transfer", [&] { s->SB_TransferClick(); }, kelpo::ProgramFiles::kClient, true},
        {"Data Update", [&] { s->SB_DataUpdateClick(); }, kelpo::ProgramFiles::kClient, false},
        {"User Update", [&] { s->UserUpdate1Click(); }, kelpo::ProgramFiles::kClient, false},
    };
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qlonglong before = attachmentId();
        c.press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(log()).count('\n') > calls; }, 20000));
        ++calls;
        EXPECT_TRUE(readFile(log()).section('\n', calls - 1, calls - 1).startsWith(c.program));
        EXPECT_TRUE(NDM->connected());
        if (c.sameAttachment)
            EXPECT_EQ(attachmentId(), before) << "the connection was closed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !kelpo::isProgramRunning(c.program, home); }, 20000));
    }
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

} // namespace
