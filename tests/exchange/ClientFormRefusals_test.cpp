// Refusals and odd choices of the exchange window, each on a site of its
// own: a target that cannot take a run, a file it cannot read or may not
// use, a text the file cannot hold.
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

// Refusals and odd choices, each on a site of its own with series 4711.
struct RefusalCase {
    const char* name;
    std::function<void(Site&)> prepare;                       // before the window starts
    std::function<void(ClientFormTest*, TClientForm&, Site&)> act;
    std::function<void(TClientForm&, Site&, const QStringList& shown)> check;
    bool exchangeFileUnchanged = false;
};

class RefusalTest : public ClientFormTest {
public:
    using ClientFormTest::run;
};

TEST_F(RefusalTest, CaseTable)
{
    const RefusalCase cases[] = {
        {"a target table lacking a column",
         [](Site& s) {
             Site::copy(s.templateFile(), s.exchangeFile());
             xtest::ddl(s.exchangeFile(), QStringLiteral("ALTER TABLE ST_3000 DROP ST_3090_REM"));
         },
         [](ClientFormTest*, TClientForm& f, Site&) { run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden); },
         [](TClientForm&, Site&, const QStringList& shown) {
             ASSERT_EQ(shown.size(), 1);
             EXPECT_TRUE(shown[0].startsWith(message(50)));
             EXPECT_TRUE(shown[0].contains(QStringLiteral("ST_3000"))) << shown[0].toStdString();
             EXPECT_TRUE(shown[0].contains(QStringLiteral("ST_3090_REM")));
         },
         true},
        {"an exchange file whose series list cannot be read",
         [](Site& s) {
             Site::copy(s.templateFile(), s.exchangeFile());
             xtest::seedHeader(s.exchangeFile(), 800, 7, QVariant());
             xtest::ddl(s.exchangeFile(), QStringLiteral("ALTER TABLE ST_0000 DROP ST_0006_MEASURESTRATEGY"));
         },
         [](ClientFormTest*, TClientForm& f, Site&) {
             run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
             f.BBtn_SendenClick();
             f.BBtn_HolenClick();
         },
         [](TClientForm& f, Site&, const QStringList& shown) {
             // Only export and import, which need the lower list, go off.
             EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
             EXPECT_TRUE(f.exchangeReady());
             EXPECT_FALSE(f.BBtn_Senden->isEnabled());
             EXPECT_FALSE(f.BBtn_Holen->isEnabled());
             EXPECT_TRUE(f.BBtn_Export_without->isEnabled());
             EXPECT_TRUE(f.BBtn_Loeschen->isEnabled());
             EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QString());
             EXPECT_EQ(f.e_Da_verz->text(), QStringLiteral("Please choose a Database for Export!"));
         },
         true},
        {"a stale working copy and an unreadable exchange file",
         [](Site& s) {
             const QString left = s.leftWorkingCopy();
             Site::copy(s.templateFile(), left);
             xtest::seedHeader(left, 999, 7, QVariant());
             QDir().mkpath(s.exchangeFile());
         },
         [](ClientFormTest*, TClientForm& f, Site&) {
             run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
             f.BBtn_SendenClick();
             f.BBtn_LoeschenClick();
         },
         [](TClientForm& f, Site& s, const QStringList& shown) {
             // The message names what the name is instead of a file.
             EXPECT_EQ(shown, QStringList{message(57) + QLatin1Char('\r') + s.exchangeFile() + QLatin1Char('\r') +
                                          exchange::refusalText(exchange::Refusal::NotRegularFile,
                                                                exchange::FileKind::Folder)});
             EXPECT_FALSE(f.exchangeReady());
             EXPECT_FALSE(f.BBtn_Senden->isEnabled());
             EXPECT_FALSE(f.BBtn_Holen->isEnabled());
             EXPECT_FALSE(f.BBtn_Export_without->isEnabled());
             EXPECT_FALSE(f.BBtn_Loeschen->isEnabled());
             EXPECT_EQ(QDir(s.home() + QStringLiteral("/Temporary")).entryList(QDir::Files), QStringList())
                 << "no stale copy to export into";
             EXPECT_TRUE(QFileInfo(s.exchangeFile()).isDir()) << "nothing copied back";
             EXPECT_EQ(f.e_Da_verz->text(), QStringLiteral("Please choose a Database for Export!"));
         }},
        {"the main database chosen through a link",
         [](Site& s) { QFile::link(s.db, s.home() + QStringLiteral("/other.fdb")); },
         [](ClientFormTest*, TClientForm& f, Site& s) {
             f.chooseFile = [&s](const QString&) { return s.home() + QStringLiteral("/other.fdb"); };
             f.BitBtn4Click();
         },
         [](TClientForm& f, Site& s, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList{message(59) + QLatin1Char('\r') + s.home() + QStringLiteral("/other.fdb\r") +
                                          exchange::refusalText(exchange::Refusal::SymbolicLink)});
             EXPECT_EQ(f.da_datenbank, QStringLiteral("KELPODBEXCHANGE.FDB"));
             EXPECT_EQ(f.dbname_da, s.exchangeFile());
             EXPECT_TRUE(f.exchangeReady());
         }},
        {"an Interbase file x.gdb",
         [](Site& s) {
             QDir().mkpath(s.home() + QStringLiteral("/other"));
             QFile g(s.home() + QStringLiteral("/other/x.gdb"));
             g.open(QIODevice::WriteOnly);
             g.write("not a database");
         },
         [](ClientFormTest*, TClientForm& f, Site& s) {
             f.chooseFile = [&s](const QString&) { return s.home() + QStringLiteral("/other/x.gdb"); };
             f.BitBtn4Click();
             run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
         },
         [](TClientForm& f, Site& s, const QStringList& shown) {
             // The new name x.gdb.fdb holds no file: made from the template once agreed.
             EXPECT_EQ(shown, (QStringList{QStringLiteral("The exchange file %1 does not exist.\r\rMake it as a new, "
                                                          "empty exchange file (a copy of the template %2)?")
                                               .arg(s.home() + QStringLiteral("/other/x.gdb.fdb"),
                                                    f.setup().templateFile),
                                           xtest::closing(140, {"4711"}, s.home() + QStringLiteral("/other/x.gdb.fdb"))}));
             EXPECT_EQ(f.da_datenbank, QStringLiteral("x.gdb.fdb"));
             EXPECT_EQ(xtest::fileBytes(s.home() + QStringLiteral("/other/x.gdb")), QByteArray("not a database"));
             EXPECT_EQ(xtest::seriesCounts(s.home() + QStringLiteral("/other/x.gdb.fdb"), 4711),
                       xtest::seriesCounts(s.db, 4711));
         }},
        {"a text the exchange file cannot hold",
         [](Site& s) {
             Site::copy(s.templateFile(), s.exchangeFile());
             xtest::exec(s.db, {QString::fromUtf8("UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Sanding in \u0141\u00f3d\u017a' "
                                                  "WHERE ST_5001_MID = 4711")});
         },
         [](ClientFormTest*, TClientForm& f, Site&) { run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden); },
         [](TClientForm&, Site&, const QStringList& shown) {
             ASSERT_EQ(shown.size(), 1);
             EXPECT_TRUE(shown[0].startsWith(message(50)));
             EXPECT_TRUE(shown[0].contains(QStringLiteral("ST_5000"))) << shown[0].toStdString();
             EXPECT_TRUE(shown[0].contains(QStringLiteral("ST_5040_AC_TEXT")));
         },
         true},
        {"a series exported with materials, then without",
         [](Site&) {},
         [](ClientFormTest*, TClientForm& f, Site& s) {
             run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
             xtest::exec(s.db, {QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = 4711"),
                                QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = 4711")});
             run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
         },
         [](TClientForm&, Site& s, const QStringList& shown) {
             // Each run's end, and the second one's question between.
             ASSERT_EQ(shown.size(), 3);
             EXPECT_TRUE(shown[0].startsWith(xtest::runCounts(1, 1) + '\r' + message(140))) << shown[0].toStdString();
             EXPECT_TRUE(shown[1].startsWith(message(90).arg(QStringLiteral("4711")))) << shown[1].toStdString();
             EXPECT_TRUE(shown[2].startsWith(xtest::runCounts(1, 1) + '\r' + message(140))) << shown[2].toStdString();
             EXPECT_EQ(one(s.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM ST_7000")), QStringLiteral("0"));
             EXPECT_EQ(one(s.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM ST_3000")), QStringLiteral("2"));
         }},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Site site(7);
        xtest::seedMasters(site.db);
        xtest::seedSeries(site.db, 4711);
        c.prepare(site);
        const QByteArray fileBefore = xtest::fileBytes(site.exchangeFile());
        msgs.clear();
        TClientForm& f = start(site);
        c.act(this, f, site);
        c.check(f, site, shownTexts());
        stop();
        // A refused export leaves the exchange file as it was.
        if (c.exchangeFileUnchanged)
            EXPECT_EQ(xtest::fileBytes(site.exchangeFile()), fileBefore);
    }
}

// Lets the event loop run while a box is open, as a real box does, and
// notes whether a progress window is up over it.

} // namespace
