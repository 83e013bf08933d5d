// The exchange window on a program folder of its own: start-up, the runs
// through the buttons, failures that must leave the files as they were, and
// the choice of the exchange file.
#include "controls/TAlignStringGrid.h"
#include "controls/Meldung.h"
#include "core/Uebersetzer.h"
#include "exchange/Austausch.h"
#include "exchange/CaptionPanel.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientForm.h"
#include "exchange/ExchangeFile.h"
#include "platform/Messenger.h"
#include "tests/exchange/ClientFormFixture.h"
#include "core/ProgramFiles.h"
#include "platform/SingleInstance.h"
#include "controls/OpeningNotice.h"
#include "core/DatabaseName.h"
#include "platform/IniFile.h"
#include "tests/exchange/ExchangeSites.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

using xtest::ClientFormTest;
using xtest::message;
using xtest::one;
using xtest::rows;
using xtest::Site;

TEST(ExchangeProgram, WithoutArgumentsItEndsAndWritesNothing)
{
    const QString exe = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/Kelpo_Exchange");
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();
    Site site(7);
    auto listing = [&] {
        QStringList files;
        QDirIterator it(site.home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next() + QLatin1Char(' ') + QString::number(QFileInfo(it.filePath()).size());
        files.sort();
        return files;
    };
    const QStringList before = listing();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_HOME"), site.home());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELPO_MESSAGES"), QStringLiteral("stderr"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(listing(), before);

    // A command line not of the launcher's form ends it as well, with a message.
    p.start(exe, {QStringLiteral("1"), QStringLiteral("1 OR 1=1"), QStringLiteral("7'--")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Its command line is not of that form"));
    EXPECT_EQ(listing(), before);
}

// A logout while the program makes the reference it checks exchange files
// against: the program ends through its normal close, says nothing about the
// user's sound file, and leaves nothing half made; the user's file is as it was.
TEST(ExchangeProgram, ATerminationWhileTheReferenceIsMadeEndsItWithoutAWordOnTheFile)
{
    const QString exe = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/Kelpo_Exchange");
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();
    Site site(7);
    Site::copy(site.templateFile(), site.exchangeFile());
    const QByteArray bytes = xtest::fileBytes(site.exchangeFile());
    QTemporaryDir cache, runtime;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_HOME"), site.home());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELPO_MESSAGES"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    p.setProcessEnvironment(env);
    p.start(exe, {QStringLiteral("1"), QString::number(site.user), QString::number(site.institute)});
    ASSERT_TRUE(p.waitForStarted());
    // The template's database of this process being made, wherever its folder is.
    const QString making = QStringLiteral("template.fdb.creating-%1").arg(p.processId());
    const auto beingMade = [&] {
        for (const QString& base : {QStringLiteral("/dev/shm"), QDir::tempPath()})
            for (const QString& sub : QDir(base).entryList({QStringLiteral("kelpo-code-*")}, QDir::Dirs))
                if (QFileInfo::exists(base + QLatin1Char('/') + sub + QLatin1Char('/') + making))
                    return base + QLatin1Char('/') + sub;
        return QString();
    };
    QString folder;
    for (QElapsedTimer t; folder.isEmpty() && p.state() == QProcess::Running;) {
        if (!t.isValid())
            t.start();
        ASSERT_LT(t.elapsed(), 120000) << "the making never seen";
        folder = beingMade();
    }
    ASSERT_FALSE(folder.isEmpty()) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(60000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(ended) << "it ends when told";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(said.contains(QStringLiteral("damaged"))) << said.toStdString();
    EXPECT_FALSE(said.contains(site.exchangeFile())) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the half-made template is removed";
    EXPECT_EQ(QDir(cache.path() + QStringLiteral("/kelpo")).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "nothing half made is kept";
    EXPECT_EQ(xtest::fileBytes(site.exchangeFile()), bytes);
}

// The program works for the user and the institute of its command line:
// another institute's user, a user without "Data Exchange", an institute
// that is not the database's own and a malformed line are refused before
// any file of the exchange is touched; the launcher's own line works.
TEST_F(ClientFormTest, CommandLineOfAnotherUserInstituteOrRoleIsRefusedBeforeAnyFileIsTouched)
{
    Site a(7);
    Site::copy(a.templateFile(), a.exchangeFile());
    const int other = kelpo::KelpoAdmin::addUser(a.db, 8, QStringLiteral("other8"), QStringLiteral("pw"),
                                                 {QStringLiteral("Data Management")});
    const int exporter = kelpo::KelpoAdmin::addUser(a.db, 7, QStringLiteral("exporter"), QStringLiteral("pw"),
                                                    {QStringLiteral("Export")});
    // Every file but the main database, with its size and time.
    auto files = [&] {
        QStringList out;
        QDirIterator it(a.home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.absoluteFilePath() != QFileInfo(a.db).absoluteFilePath())
                out << info.absoluteFilePath() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                           QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        out.sort();
        return out;
    };
    const QString malformed = QStringLiteral("Its command line is not of that form");
    struct Case {
        QStringList args;
        QString says;
        int exitCode;
    };
    const QString u = QString::number(a.user);
    const Case cases[] = {
        {{"1", QString::number(other), "7"}, QStringLiteral("User %1 is not a user of institute 7.").arg(other), 1},
        {{"1", QString::number(exporter), "7"},
         QStringLiteral("Data Exchange needs the role \"Data Exchange\", which user exporter (%1) does not hold.")
             .arg(exporter),
         1},
        {{"1", QString::number(other), "8"}, QStringLiteral("Institute 8 is not the institute of this database (7)."), 1},
        {{"1", "1 OR 1=1", "7'--"}, malformed, 2},
        {{"1", u}, malformed, 2},
        {{"1", u, "7", "extra"}, malformed, 2},
        {{"x", u, "7"}, malformed, 2},
        {{"1", u, ""}, malformed, 2},
    };
    const QStringList before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        msgs.clear();
        TClientForm& f = start(a, c.args);
        EXPECT_TRUE(f.endRequested());
        EXPECT_EQ(f.exitCode(), c.exitCode);
        ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(" | ").toStdString();
        EXPECT_TRUE(msgs.shown[0].text.contains(c.says)) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
        EXPECT_FALSE(f.exchangeReady());
        stop();
        EXPECT_EQ(files(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(a.workingCopy()));

    // The start window's own line.
    msgs.clear();
    TClientForm& f = start(a, {"1", u, "7"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(" | ").toStdString();
    EXPECT_FALSE(f.endRequested());
    EXPECT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.iduser, u);
    EXPECT_EQ(f.iiduser, QStringLiteral("7"));
}

// The seeded text of a measurement strategy (field 6), empty without one.
QString strategyText(const QString& db, int code)
{
    const QStringList r = xtest::rows(db, QStringLiteral("SELECT BD_DESCRIPTION FROM BASICDATATABLE "
                                                        "WHERE BD_FIELD_NO = 6 AND BD_CODE_NR = ? AND BD_LANG = 1"),
                                      {code});
    return r.value(0);
}

TEST_F(ClientFormTest, StartUpFillsBothGridsAndPutsTheTexts)
{
    Site a(7);
    xtest::seedSeries(a.db, 4711);
    xtest::seedHeader(a.db, 4712, 7, QVariant());
    Site::copy(a.templateFile(), a.exchangeFile());
    xtest::seedHeader(a.exchangeFile(), 800, 7, QVariant());

    TClientForm& f = start(a);
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.ASG_Server->RowCount(), 3);
    EXPECT_EQ(f.ASG_Server->Rows(1), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("4712"),
                                                  QStringLiteral("I7"), QStringLiteral("user7"), QString(),
                                                  QStringLiteral("01.03.2024"), strategyText(a.db, 2)}));
    EXPECT_EQ(f.ASG_Server->Cells(2, 2), QStringLiteral("4711"));
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("800"));
    EXPECT_EQ(f.ASG_Quelle->Cells(3, 1), QStringLiteral("I7"));
    EXPECT_EQ(f.ASG_Quelle->Cells(1, 0), QStringLiteral("Index"));
    EXPECT_EQ(f.BBtn_Senden->text(), QStringLiteral("Export"));
    EXPECT_EQ(f.BBtn_Export_without->text(), QStringLiteral("Export without confidential data"));
    EXPECT_EQ(f.Panel1->caption(), QStringLiteral("Measurement series"));
    EXPECT_EQ(f.Panel2->caption(), QString());
    EXPECT_EQ(f.e_da_name->text(), QStringLiteral("KELPODBEXCHANGE.FDB"));
    EXPECT_EQ(f.bearb_Db, a.workingCopy());
    EXPECT_TRUE(f.bearb_Db.startsWith(a.home() + QStringLiteral("/Temporary/KelpoTEMPExchange.")));

    // A header click sorts that grid by the column and clears its ticks.
    f.ASG_Server->setCells(0, 1, QStringLiteral("1"));
    f.FixedCellClick(f.ASG_Server, 2, 0);
    EXPECT_EQ(f.sortierspalte, 2);
    EXPECT_EQ(f.ASG_Server->Cells(0, 1), QStringLiteral("0"));
}

// An attach may wait on another program holding the engine's lock: before
// it, a notice names the main database, and the event loop has run.
TEST_F(ClientFormTest, OpeningNoticeNamesTheMainDatabaseBeforeTheAttach)
{
    Site a(7);
    QString seen;
    bool attached = true;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("P_opening") && w->isVisible())
                seen = static_cast<QLabel*>(w)->text();
        attached = ClientDataModule->IBOriginal.connected();
    });
    start(a);
    EXPECT_EQ(seen, kelpo::OpeningNotice::text(a.db));
    EXPECT_FALSE(attached);
    EXPECT_TRUE(ClientDataModule->IBOriginal.connected());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("P_opening"))
            EXPECT_FALSE(w->isVisible());
}

// So may the attach of the exchange file's working copy: a notice names the
// exchange file before it, and is gone once the window is ready.
TEST_F(ClientFormTest, OpeningNoticeNamesTheExchangeFileBeforeItsAttach)
{
    Site a(7);
    Site::copy(a.templateFile(), a.exchangeFile());
    bool seenBeforeAttach = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("P_opening") && w->isVisible() &&
                static_cast<QLabel*>(w)->text() == kelpo::OpeningNotice::text(a.exchangeFile()) &&
                !ClientDataModule->IBDatenaustausch.connected())
                seenBeforeAttach = true;
    });
    poll.start(0);
    TClientForm& f = start(a);
    poll.stop();
    EXPECT_TRUE(seenBeforeAttach);
    EXPECT_TRUE(f.exchangeReady());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("P_opening"))
            EXPECT_FALSE(w->isVisible());
}

TEST_F(ClientFormTest, WithoutDefaultFileTheFirstExportMakesItAndTheTemplateStays)
{
    Site a(7);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    const QByteArray templ = xtest::fileBytes(a.templateFile());

    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    EXPECT_FALSE(QFileInfo::exists(a.exchangeFile()));
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(140, {"4711"}, a.exchangeFile())});
    EXPECT_TRUE(f.Panel4->isVisible());
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("4711"));
    EXPECT_EQ(f.ASG_Server->Cells(0, 1), QStringLiteral("1")) << "the grid of the run keeps its ticks";
    stop();

    EXPECT_EQ(xtest::fileBytes(a.templateFile()), templ);
    EXPECT_EQ(xtest::seriesCounts(a.exchangeFile(), 4711), xtest::seriesCounts(a.db, 4711));
}

// Ticks are meant for the lists as they stand: another exchange file read
// through "..." leaves no row of either list ticked, and a click on a row
// ticks it.
TEST_F(ClientFormTest, AnotherExchangeFileLeavesNoRowTicked)
{
    Site a(7);
    xtest::seedHeader(a.db, 4711, 7, QVariant());
    xtest::seedHeader(a.db, 4712, 7, QVariant());
    Site::copy(a.templateFile(), a.exchangeFile());
    xtest::seedHeader(a.exchangeFile(), 800, 7, QVariant());
    xtest::seedHeader(a.exchangeFile(), 801, 7, QVariant());
    const QString other = a.home() + QStringLiteral("/KelpoExchange/other.fdb");
    Site::copy(a.exchangeFile(), other);

    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    for (kelpo::TAlignStringGrid* grid : {f.ASG_Server, f.ASG_Quelle})
        for (int r = 1; r <= 2; ++r)
            grid->setCells(0, r, QStringLiteral("1"));
    f.chooseFile = [&](const QString&) { return other; };
    f.BitBtn4Click();
    ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(f.e_da_name->text(), QStringLiteral("other.fdb"));
    for (kelpo::TAlignStringGrid* grid : {f.ASG_Server, f.ASG_Quelle}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_EQ(grid->RowCount(), 3);
        for (int r = 1; r <= 2; ++r)
            EXPECT_EQ(grid->Cells(0, r), QStringLiteral("0")) << "row " << r;
        const QRect box = grid->CellRect(0, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("1"));
    }
}

// Empty grids (no exchange file, no series) draw their header lines and
// nothing else: Qt warns of nothing it could not paint.
QStringList& painterWarnings()
{
    static QStringList warnings;
    return warnings;
}

TEST_F(ClientFormTest, AStartWithoutExchangeFileDrawsItsEmptyGridsCleanly)
{
    Site a(7);
    xtest::seedMasters(a.db);
    painterWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains(QLatin1String("QPainter")))
            painterWarnings() << m;
    });
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    ASSERT_FALSE(QFileInfo::exists(a.exchangeFile()));
    f.grab();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(painterWarnings().isEmpty()) << painterWarnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ClientFormTest, FailedRunsLeaveTargetsAsTheyWere)
{
    Site a(7);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    Site::copy(a.templateFile(), a.exchangeFile());
    engineExport(a, a.exchangeFile(), 4711);
    const QString boom = QStringLiteral("CREATE EXCEPTION BOOM 'no readings here'");
    const QString trigger = QStringLiteral("CREATE TRIGGER NO_READINGS FOR ST_11100 BEFORE INSERT AS "
                                           "BEGIN EXCEPTION BOOM; END");

    // Export: a constraint of the working copy, put there once the file was
    // checked and opened (a file holding one is refused), refuses the readings.
    Site b(5);
    Site::copy(a.exchangeFile(), b.exchangeFile());
    xtest::exec(a.db, {QStringLiteral("UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Changed' WHERE ST_5001_MID = 4711")});
    // Reading a database moves its transaction counters: the bytes are taken last.
    const QByteArray digest = xtest::seriesDigest(a.exchangeFile(), 4711);
    const QByteArray before = xtest::fileBytes(a.exchangeFile());
    {
        TClientForm& f = start(a);
        ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        xtest::ddl(a.workingCopy(),
                   QStringLiteral("ALTER TABLE ST_11100 ADD CONSTRAINT NO_READINGS CHECK (ST_11150_VALUE < 0)"));
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown[0].text.startsWith(message(90).arg(QStringLiteral("4711"))));
        EXPECT_TRUE(msgs.shown[1].text.startsWith(message(50) + QStringLiteral(" ")));
        EXPECT_TRUE(msgs.shown[1].text.contains(QStringLiteral("NO_READINGS")));
        EXPECT_FALSE(f.pb->isVisible());
        EXPECT_TRUE(f.BBtn_Senden->isEnabled());
        EXPECT_EQ(xtest::seriesDigest(a.workingCopy(), 4711), digest);
        stop();
    }
    EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), before);

    // Import: the trigger is in the main database of the importing site.
    msgs.clear();
    engineImport(b, b.exchangeFile(), 4711);
    xtest::exec(b.db, {QStringLiteral("UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Local' WHERE ST_5001_MID = 4711")});
    xtest::ddl(b.db, boom);
    xtest::ddl(b.db, trigger);
    const auto counts = xtest::seriesCounts(b.db, 4711);
    const QByteArray mainDigest = xtest::seriesDigest(b.db, 4711);
    TClientForm& f = start(b);
    run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(msgs.shown[1].text.startsWith(message(50)));
    EXPECT_FALSE(f.Panel4->isVisible());
    EXPECT_EQ(xtest::seriesCounts(b.db, 4711), counts);
    EXPECT_EQ(xtest::seriesDigest(b.db, 4711), mainDigest);
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = 4711")),
              QStringLiteral("Local"));
}

class BoxWatcher : public kelpo::ScriptedMessenger {
public:
    int ask(kelpo::MsgIcon icon, const QString& caption, const QString& text, const QStringList& buttons,
            QWidget* parent = nullptr) override
    {
        QTest::qWait(50);
        bool up = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            up = up || (qobject_cast<QProgressDialog*>(w) && w->isVisible());
        progressOver << up;
        return ScriptedMessenger::ask(icon, caption, text, buttons, parent);
    }
    QList<bool> progressOver;
};

TEST_F(ClientFormTest, NoProgressWindowStaysOverABoxOfAnImport)
{
    Site a(7);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    Site::copy(a.templateFile(), a.exchangeFile());
    engineExport(a, a.exchangeFile(), 4711);
    xtest::seedHeader(a.exchangeFile(), 100, 7, QVariant());
    // The main database takes series 4711 no more: its import fails.
    xtest::ddl(a.db, QStringLiteral("ALTER TABLE ST_0000 ADD CONSTRAINT NO_4711 CHECK (ST_0001_MEASUREID <> 4711)"));

    TClientForm& f = start(a);
    BoxWatcher boxes;
    struct Case {
        const char* name;
        QStringList ids;
    };
    // The failing series alone, and after a series whose progress was shown.
    for (const Case& c : {Case{"the failing series alone", {QStringLiteral("4711")}},
                          Case{"a series imported first", {QStringLiteral("100"), QStringLiteral("4711")}}}) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        boxes.progressOver.clear();
        run(f.ASG_Quelle, c.ids, f.BBtn_Holen);
        QStringList texts;
        for (const auto& m : boxes.shown)
            texts << m.text;
        ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(texts[0].startsWith(message(82).arg(QStringLiteral("4711")))) << texts[0].toStdString();
        EXPECT_TRUE(texts[1].startsWith(message(50))) << texts[1].toStdString();
        EXPECT_EQ(boxes.progressOver, (QList<bool>{false, false}));
        // The window is free again afterwards.
        QTest::qWait(50);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
        EXPECT_TRUE(f.BBtn_Holen->isEnabled());
    }
    stop();
}

TEST_F(ClientFormTest, ANullStaysNullThroughAnExportWithoutConfidentialDataAndAnImport)
{
    Site a(7);
    Site b(5);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    const QString product = QStringLiteral("SELECT * FROM BAS_7100 WHERE ST_7107_PRODUCTID = 9001");
    const QString texts = QStringLiteral(
        "SELECT ST_7117_TRADEDNAME, ST_7118_PRODVERSION, ST_7119_NOTATION, ST_7120_PRODUCER, ST_7121_CAS, "
        "ST_7172_CHILD_LIST, ST_7190_REMARKS FROM BAS_7100 WHERE ST_7107_PRODUCTID = 9001");
    const QStringList nulls{QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>|<null>")};
    ASSERT_EQ(rows(a.db, texts), nulls);
    const QStringList stored = rows(a.db, product);

    TClientForm& f = start(a);
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Export_without);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(141, {"4711"}, a.exchangeFile())});
    stop();
    EXPECT_EQ(rows(a.exchangeFile(), texts), nulls);

    // Another site imports it, and the owner takes it back.
    Site::copy(a.exchangeFile(), b.exchangeFile());
    for (Site* s : {&b, &a}) {
        SCOPED_TRACE(s->institute);
        TClientForm& g = start(*s);
        run(g.ASG_Quelle, {QStringLiteral("4711")}, g.BBtn_Holen);
        stop();
        EXPECT_EQ(rows(s->db, product), stored);
    }
}

// A main database made before withdrawals were kept as data lacks their
// table: the program's start adds it, and an export reads it.
TEST_F(ClientFormTest, AnOlderDatabaseGetsTheTableOfWithdrawalsAtTheStart)
{
    Site a(7);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    xtest::ddl(a.db, QStringLiteral("DROP TABLE WITHDRAWN_PRODUCTS"));

    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Export_without);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(141, {"4711"}, a.exchangeFile())});
    stop();
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                              "'WITHDRAWN_PRODUCTS'")),
              QStringLiteral("1"));
}

TEST_F(ClientFormTest, ServerModeWithoutAHostIsRefusedAsTheEntryProgramRefusesIt)
{
    Site a(7, QStringLiteral("[KELPO]\r\nNetz=1\r\nAnalytic=true\r\n"));
    TClientForm& f = start(a);
    const QString ini = a.home() + QStringLiteral("/kelpo.ini");
    const QString refusal =
        kelpo::missingHostMessage(kelpo::databaseSetupFromSettings(a.home(), kelpo::IniFile(ini)), ini);
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Database Error: ") + refusal + QStringLiteral("\r\r")});
    EXPECT_EQ(msgs.shown.value(0).icon, kelpo::MsgIcon::Error);
    EXPECT_TRUE(f.endRequested());
    EXPECT_EQ(f.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(a.workingCopy()));
    stop();
}

// Kelpo_Exchange holds its main database's name for its user session while it
// runs: a second copy in the same session is refused by the folder of the one
// that runs; one in another session of the account starts.
TEST_F(ClientFormTest, OneCopyPerSessionAndMainDatabaseAndTheRefusalNamesTheRunningCopysFolder)
{
    Site a(7);
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    struct Restore {
        QByteArray display;
        ~Restore()
        {
            if (display.isNull())
                qunsetenv("DISPLAY");
            else
                qputenv("DISPLAY", display);
        }
    } restore{oldDisplay};
    qputenv("DISPLAY", ":71");
    const QString other = QStringLiteral("/opt/kelpo-7b");
    auto running = std::make_unique<kelpo::SingleInstance>(
        kelpo::exchangeInstanceName(a.db), other);
    ASSERT_TRUE(running->acquired()) << running->error().toStdString();

    // The display as the X server names it: the screen is no part of it.
    for (const char* display : {":71", ":71.0"}) {
        SCOPED_TRACE(display);
        qputenv("DISPLAY", display);
        msgs.clear();
        TClientForm& f = start(a);
        EXPECT_TRUE(f.endRequested());
        EXPECT_FALSE(f.exchangeReady());
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Kelpo-Exchange - application is already running\r(program "
                                                           "folder %1)")
                                                .arg(other)});
        stop();
    }

    qputenv("DISPLAY", ":72");
    msgs.clear();
    TClientForm& g = start(a);
    EXPECT_FALSE(g.endRequested());
    EXPECT_TRUE(g.exchangeReady());
    // While it runs it holds the name of its own session, naming its folder.
    QString note;
    EXPECT_TRUE(kelpo::SingleInstance::heldBy(kelpo::exchangeInstanceName(a.db), &note));
    EXPECT_EQ(note, a.home());
    stop();
    EXPECT_FALSE(kelpo::SingleInstance::heldBy(kelpo::exchangeInstanceName(a.db)));
}

} // namespace
