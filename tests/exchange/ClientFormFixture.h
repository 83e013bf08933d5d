#pragma once
// The exchange window on a program folder of its own, with the module and
// message box it needs, the scripted messenger and the engine alone.
#include "controls/TAlignStringGrid.h"
#include "controls/Meldung.h"
#include "core/Uebersetzer.h"
#include "exchange/Austausch.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientForm.h"
#include "platform/Messenger.h"
#include "tests/exchange/ExchangeSites.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace xtest {

// A wait no load reaches: past it the test program says what it waited for
// and ends, since a step inside the database engine cannot be ended.
class Deadline {
public:
    Deadline(int ms, const char* what)
        : watcher_([this, ms, what] {
              std::unique_lock<std::mutex> lock(m_);
              if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) {
                  std::fprintf(stderr, "still waiting after %d s: %s\n", ms / 1000, what);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        watcher_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watcher_;
};

inline QString message(int n)
{
    return n < liste_uebersetzungen_90000.size() ? liste_uebersetzungen_90000[n].text : QString();
}

// The counts that open a run's closing box.
inline QString runCounts(int ticked, int done, int refused = 0, int declined = 0)
{
    return message(211).arg(ticked).arg(done).arg(refused).arg(declined);
}

// The closing box of a run that did every series it was given.
inline QString closing(int heading, const QStringList& done, const QString& where)
{
    return runCounts(int(done.size()), int(done.size())) + QLatin1Char('\r') + message(heading) + QLatin1Char('\r') +
           done.join(QStringLiteral(", ")) + QLatin1Char('\r') + where;
}

// The Delete's question for series `id`: what goes out of the file with it.
inline QString deleteQuestion(const QString& id, int files, int materials, int premises, int products, int devices,
                              int masks)
{
    return message(64) + QLatin1Char(' ') + id + QLatin1Char('\r') +
           QStringLiteral("With it go from the exchange file: files %1, materials %2; master rows no other series in "
                          "the file uses: premises %3, products %4, devices %5, import masks %6.")
               .arg(files)
               .arg(materials)
               .arg(premises)
               .arg(products)
               .arg(devices)
               .arg(masks);
}

// The Delete's closing box: it counts what a delete does.
inline QString deletedClosing(int ticked, const QStringList& done, const QString& where)
{
    QString counts = QStringLiteral("Series ticked: %1. Deleted: %2.").arg(ticked).arg(done.size());
    if (ticked > done.size())
        counts += QStringLiteral(" Not deleted at your answer: %1.").arg(ticked - done.size());
    return counts + QLatin1Char('\r') + message(142) + QLatin1Char('\r') + done.join(QStringLiteral(", ")) +
           QLatin1Char('\r') + where;
}

// Enter on every box: its default button.
class EnterMessenger : public kelpo::ScriptedMessenger {
public:
    int ask(kelpo::MsgIcon icon, const QString& caption, const QString& text, const QStringList& buttons,
            QWidget* parent) override
    {
        const bool noIsDefault = F_meldung && !F_meldung->cmdCancel->isHidden() && F_meldung->cmdCancel->isDefault();
        queueAnswer(noIsDefault ? 1 : 0);
        return ScriptedMessenger::ask(icon, caption, text, buttons, parent);
    }
};

class ClientFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldHome = qgetenv("KELPO_HOME");
        ClientDataModule = new TClientDataModule;
        F_meldung = new TF_meldung;
    }
    void TearDown() override
    {
        delete form;
        delete F_meldung;
        F_meldung = nullptr;
        delete ClientDataModule;
        ClientDataModule = nullptr;
        qputenv("KELPO_HOME", oldHome);
    }

    TClientForm& start(const Site& site, QStringList args = {})
    {
        if (args.isEmpty())
            args = {QStringLiteral("1"), QString::number(site.user), QString::number(site.institute)};
        qputenv("KELPO_HOME", site.home().toUtf8());
        form = new TClientForm(args);
        form->show();
        return *form;
    }
    void stop()
    {
        delete form;
        form = nullptr;
    }

    // Ticks the row of a series and clicks the button.
    static void run(kelpo::TAlignStringGrid* grid, const QStringList& ids, QPushButton* button)
    {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (ids.contains(grid->Cells(2, r)))
                grid->setCells(0, r, QStringLiteral("1"));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // One run of the window at a site: tick the series in a list, click;
    // a question is answered by the messenger as scripted (the first
    // button unless told otherwise). No run fails.
    void runAt(const Site& site, bool upperList, QPushButton* TClientForm::*button, const QStringList& ids)
    {
        TClientForm& f = start(site);
        ASSERT_TRUE(f.exchangeReady());
        msgs.clear();
        run(upperList ? f.ASG_Server : f.ASG_Quelle, ids, f.*button);
        for (const auto& m : msgs.shown)
            EXPECT_FALSE(m.text.startsWith(message(50))) << m.text.toStdString();
        stop();
    }
    // The file as a user carries it to the other site.
    static void carry(const Site& from, const Site& to) { Site::copy(from.exchangeFile(), to.exchangeFile()); }

    // The engine alone, as a run of the window would call it.
    static void engineExport(const Site& site, const QString& file, int mid)
    {
        TClientDataModule dm;
        dm.connectOriginal(site.db);
        dm.connectExchange(file);
        TAustausch x(dm);
        x.analytic_Da = true;
        x.exportSeries(QString::number(mid), false);
    }
    static void engineImport(const Site& site, const QString& file, int mid)
    {
        TClientDataModule dm;
        dm.connectOriginal(site.db);
        dm.connectExchange(file);
        TAustausch x(dm);
        x.analytic_Da = true;
        x.iiduser = QString::number(site.institute);
        x.iduser = QString::number(site.user);
        x.importSeries(QString::number(mid));
    }

    QStringList shownTexts() const
    {
        QStringList t;
        for (const auto& m : msgs.shown)
            t << m.text;
        return t;
    }

    kelpo::ScriptedMessenger msgs;
    QByteArray oldHome;
    TClientForm* form = nullptr;
};

// Both sites hold a series of the number `mid`, each of its own institute;
// b's is told apart by its activity text and campaign.
inline void seedOneNumberAtTwoSites(const Site& a, const Site& b, int mid)
{
    seedMasters(a.db);
    seedSeries(a.db, mid, a.institute);
    seedSeries(b.db, mid, b.institute);
    exec(b.db, {"UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Made at 8'", "UPDATE ST_0000 SET ST_0040_CAMPAIGN = 'B'"});
}

// Starts the exchange program at `site` in a process of its own: it ticks
// `mid` and clicks the command's button (`more`: further arguments); its
// boxes go to its standard error.
inline void startExchangeWindow(QProcess& p, const Site& site, const char* command, int mid,
                                const QStringList& more = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_HOME"), site.home());
    env.insert(QStringLiteral("KELPO_MESSAGES"), QStringLiteral("stderr"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_helper_exchange_window"),
            QStringList{QString::fromLatin1(command), QString::number(mid), QStringLiteral("1"),
                        QString::number(site.user), QString::number(site.institute)} +
                more);
}

} // namespace xtest
