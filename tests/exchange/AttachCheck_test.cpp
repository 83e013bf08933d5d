// The exchange window opens a file from outside once in a child with a time
// limit: a file the engine does not finish opening is refused by name, the
// window stays live, and a logout's signal ends the wait at once.
#include "exchange/AttachCheck.h"
#include "platform/TerminationSignals.h"
#include "tests/exchange/ClientFormFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <pthread.h>

namespace {

using namespace xtest;

class AttachCheckTest : public ClientFormTest {
protected:
    void SetUp() override
    {
        ClientFormTest::SetUp();
        seedMasters(site.db);
        seedSeries(site.db, 4711);
        Site::copy(site.templateFile(), site.exchangeFile());
        engineExport(site, site.exchangeFile(), 4711);
        // A child that never ends, as the engine on a file it waits on; it
        // writes its process id so that the test can see it gone.
        QFile f(folder.path() + QStringLiteral("/never-ends"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n").arg(pidFile()).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        exchange::AttachCheck::program = f.fileName();
    }
    void TearDown() override
    {
        exchange::AttachCheck::program.clear();
        exchange::AttachCheck::limitMs = oldLimit;
        ClientFormTest::TearDown();
    }
    QString pidFile() const { return folder.path() + QStringLiteral("/child.pid"); }
    bool childGone() const
    {
        QFile f(pidFile());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray pid = f.readAll().trimmed();
        return !pid.isEmpty() && !QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid));
    }

    Site site{7};
    QTemporaryDir folder;
    const int oldLimit = exchange::AttachCheck::limitMs;
};

// Records at each box whether the notice of an opening is on the screen.
class NoticeWatchingMessenger : public kelpo::ScriptedMessenger {
public:
    int ask(kelpo::MsgIcon icon, const QString& caption, const QString& text, const QStringList& buttons,
            QWidget* parent) override
    {
        bool notice = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            notice = notice || (w->objectName() == QLatin1String("P_opening") && w->isVisible());
        noticeAtBox << notice;
        return ScriptedMessenger::ask(icon, caption, text, buttons, parent);
    }
    QList<bool> noticeAtBox;
};

// At the start and at a choice through "...": one box, alone on the screen.
TEST_F(AttachCheckTest, AFileTheEngineDoesNotFinishOpeningIsRefusedByName)
{
    const Deadline deadline(300000, "the check of a file that is never opened");
    exchange::AttachCheck::limitMs = 1500;
    const QByteArray bytes = fileBytes(site.exchangeFile());
    NoticeWatchingMessenger boxes;
    bool painted = false;
    QTimer::singleShot(200, [&] { painted = true; });
    TClientForm& f = start(site);
    // The window's texts are read at its start.
    const QString refusal = message(59) + QLatin1Char('\r') + site.exchangeFile() + QLatin1Char('\r') +
                            exchange::refusalText(exchange::Refusal::NotOpened);
    EXPECT_TRUE(painted) << "the window's events ran while the child worked";
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), refusal);
    EXPECT_EQ(boxes.noticeAtBox, QList<bool>{false}) << "no notice on top of the box";
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_TRUE(childGone()) << "the child is ended with the wait";

    boxes.clear();
    boxes.noticeAtBox.clear();
    QFile::remove(pidFile());
    f.chooseFile = [&](const QString&) { return site.exchangeFile(); };
    f.BitBtn4Click();
    EXPECT_EQ(boxes.shown.size(), 1) << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.shown.value(0).text, refusal);
    EXPECT_EQ(boxes.noticeAtBox, QList<bool>{false}) << "no notice on top of the box";
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_TRUE(childGone()) << "the child is ended with the wait";
    stop();
    EXPECT_TRUE(fileBytes(site.exchangeFile()) == bytes) << "the file is as it was";
}

// Last in this program: a signal once read stays read for the process.
TEST_F(AttachCheckTest, ALogoutsSignalEndsTheWaitAndThePrograms)
{
    const Deadline deadline(300000, "the check after a termination signal");
    exchange::AttachCheck::limitMs = 600000;
    sigset_t old;
    pthread_sigmask(SIG_SETMASK, nullptr, &old);
    kelpo::TerminationSignals::block();
    kelpo::TerminationSignals reader(false);
    const pthread_t self = pthread_self();
    // Once the child runs; pending on this thread alone, where it is
    // blocked: no other thread dies of it.
    QTimer sender;
    QObject::connect(&sender, &QTimer::timeout, [&] {
        if (QFile::exists(pidFile()) && QFile(pidFile()).size() > 0) {
            sender.stop();
            pthread_kill(self, SIGTERM);
        }
    });
    sender.start(50);
    const QByteArray bytes = fileBytes(site.exchangeFile());
    TClientForm& f = start(site);
    EXPECT_TRUE(kelpo::TerminationSignals::anyReceived());
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(childGone()) << "the child is ended with the wait";
    stop();
    EXPECT_TRUE(fileBytes(site.exchangeFile()) == bytes) << "the file is as it was";
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

} // namespace
