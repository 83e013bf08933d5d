// The road a user takes: the windows made as the program makes them, a login
// in the start window, "Measurement", and the entry window on the screen.
// The picture goes to $KELPO_TEST_ARTIFACTS/entry_window.png; under a real
// display (QT_QPA_PLATFORM=xcb, e.g. xvfb-run) it is a grab of the screen,
// offscreen a grab of the window.
#include "entry/F_Startseite.h"
#include "core/KelpoAdmin.h"
#include "core/KelpoSession.h"
#include "controls/Meldung.h"
#include "core/NDM.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/F_start.h"
#include "platform/DesktopServices.h"
#include "platform/Messenger.h"
#include "platform/PdfViewer.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Logs a user in and opens the entry window on a copy of the test database in a temporary home,
// then takes a picture of it. addUser() puts the account into that copy before KELPO_HOME is
// pointed at the new home. The session, the start window, NDM and the other windows are globals
// made in a fixed order, and the end of the test takes them down and puts the handlers and the
// environment back.
const QString kUser = QStringLiteral("tester");
const QString kPassword = QStringLiteral("Secret 123");

// The user comes from the admin tool of the build when there is one.
void addUser(const QString& database)
{
    // Reads KELPO_HOME as it was before the test changes it, so this must run ahead of the
    // qputenv() below.
    const QString tool = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/kelpo-admin");
    if (QFileInfo(tool).isExecutable()) {
        QProcess p;
        p.start(tool, {QStringLiteral("add-user"), database, QStringLiteral("--institute"), QStringLiteral("1"),
                       QStringLiteral("--name"), kUser, QStringLiteral("--roles"), QStringLiteral("Administrator")});
        ASSERT_TRUE(p.waitForStarted());
        // The password travels over standard input, not the argument list. The newline ends it,
        // and closing the channel lets a tool that reads to the end go on.
        p.write((kPassword + QStringLiteral("\n")).toUtf8());
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    } else {
        kelpo::KelpoAdmin::addUser(database, 1, kUser, kPassword, {QStringLiteral("Administrator")});
    }
}

TEST(EntryScreenshot, LoginAndMeasurementShowTheEntryWindow)
{
    testsupport::TestDatabase db;
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    const QString database = home + QStringLiteral("/database/kelpo.fdb");
    QDir().mkpath(home + QStringLiteral("/database"));
    ASSERT_TRUE(QFile::copy(db.path(), database));
    // QFile::copy() carries over the source's permissions, so a read-only original would give a
    // copy that could not be written.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    addUser(database);

    const QByteArray oldHome = qgetenv("KELPO_HOME");
    qputenv("KELPO_HOME", home.toUtf8());
    // Records messages, so the checks below can read what was shown. The two handlers after it
    // answer true without starting a viewer.
    kelpo::ScriptedMessenger msgs;
    kelpo::setOpenDocumentHandler([](const QString&) { return true; });
    kelpo::setOpenPdfHandler([](const QString&, const QString&) { return true; });

    // The order of the program's start-up.
    TKelpoSession session;
    Session = &session;
    F_Startseite = new TF_Startseite;
    // Made only when there is none yet. The end of the test disconnects it but does not delete it,
    // so a later test in the same process finds it again.
    if (!NDM)
        NDM = new TNDM;
    F_start = new TF_start;
    F_meldung = new TF_meldung;

    F_Startseite->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F_Startseite, 30000));
    // findText() gives -1 for a missing entry, so any index from 0 up means that the user is
    // listed.
    const int user = F_Startseite->MessinrCB->findText(kUser);
    ASSERT_GE(user, 0) << "the user list of the institute";
    F_Startseite->MessinrCB->setCurrentIndex(user);
    QTest::keyClicks(F_Startseite->Ed_Passwort, kPassword);
    QTest::mouseClick(F_Startseite->B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(F_Startseite->P_Login->isHidden()) << msgs.lastText().toStdString();
    ASSERT_TRUE(F_Startseite->SB_Input->isEnabled());

    // Drops what the login may have shown, so the later check for no messages covers only the
    // opening of the entry window.
    msgs.clear();
    QTest::mouseClick(F_Startseite->SB_Input, Qt::LeftButton);
    ASSERT_TRUE(F_start->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F_start, 30000));
    // The label is three blanks and the root's caption without its "&": a caption "&Data" would
    // show as "   Data".
    EXPECT_EQ(F_start->P_aktuell->text(), QStringLiteral("   ") + F_start->Tree1->root()->firstLine().remove(QLatin1Char('&')));
    EXPECT_TRUE(F_start->SB_Speichern->isVisible());
    EXPECT_TRUE(F_start->Tree1->isVisible());
    EXPECT_TRUE(F_start->Tree2->isVisible());
    EXPECT_EQ(F_start->series.status, QLatin1Char('N'));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // Keeps the event loop running for 300 ms so that pending painting can finish before the grab.
    QTest::qWait(300);

    QImage picture;
    // Window 0 stands for the whole screen, so other windows on it are in the picture too.
    // Elsewhere the widget renders itself.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    else
        picture = F_start->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // An unset variable reads as empty, and then no file is written.
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        EXPECT_TRUE(picture.save(artifacts + QStringLiteral("/entry_window.png")));
    }

    // The message and entry windows go before the connection is closed, the start window after it.
    // Session points to a local object and is cleared before that object goes out of scope.
    delete F_meldung;
    F_meldung = nullptr;
    delete F_start;
    NDM->disconnect();
    delete F_Startseite;
    F_Startseite = nullptr;
    Session = nullptr;
    kelpo::setOpenDocumentHandler({});
    kelpo::setOpenPdfHandler({});
    qputenv("KELPO_HOME", oldHome);
}

} // namespace
