// Settings to paths: the main database by the settings, the working copy and
// the exchange files always below the program folder.
#include "exchange/ExchangeSetup.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// Each case writes its own kelpo.ini, or none, and compares every path and flag derived from it.
TEST(ExchangeSetup, SettingsGiveTheMainDatabaseAndTheWorkingCopy)
{
    struct Case {
        const char* name;
        const char* ini;        // nullptr: no kelpo.ini
        // A placeholder is needed because the folder is created only inside the loop.
        QString mainDatabase;   // "<home>" stands for the program folder
        bool serverMode;
        bool analytic;
    };
    // The pairs pin down details: "true" switches analytic on but "True" does not, a missing Netz
    // means local, a missing final slash is added, and a host already in dbPfad is not put in
    // front twice.
    const Case cases[] = {
        {"local", "[KELPO]\nNetz=0\ndbPfad=/data/db/\nAnalytic=true\n", "/data/db/kelpo.fdb", false, true},
        {"local without final /", "[KELPO]\ndbPfad=/data/db\nAnalytic=True\n", "/data/db/kelpo.fdb", false, false},
        {"local without dbPfad", "[KELPO]\nNetz=0\n", "<home>/database/kelpo.fdb", false, false},
        {"server", "[KELPO]\nNetz=1\nHost=srv\ndbPfad=/data/db\n", "srv:/data/db/kelpo.fdb", true, false},
        {"server, dbPfad beginning with the host", "[KELPO]\nNetz=1\nHost=srv\ndbPfad=srv:/data/db/\n",
         "srv:/data/db/kelpo.fdb", true, false},
        {"no kelpo.ini", nullptr, "<home>/database/kelpo.fdb", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps an earlier kelpo.ini from reaching the case that
        // expects none.
        QTemporaryDir home;
        if (c.ini) {
            // The file lives in this block so that its destructor flushes and closes it before
            // exchangeSetup reads the settings.
            QFile f(home.path() + QStringLiteral("/kelpo.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        const exchange::ExchangeSetup s = exchange::exchangeSetup(home.path());
        QString expected = c.mainDatabase;
        expected.replace(QStringLiteral("<home>"), home.path());
        EXPECT_EQ(s.mainDatabase, expected);
        EXPECT_EQ(s.serverMode, c.serverMode);
        EXPECT_EQ(s.analytic, c.analytic);
        // The window's own, in the program folder's Temporary/.
        EXPECT_TRUE(s.workingCopy.startsWith(home.path() + QStringLiteral("/Temporary/KelpoTEMPExchange.%1.")
                                                               .arg(QCoreApplication::applicationPid())))
            << s.workingCopy.toStdString();
        // Same folder and same process id, yet a second call must give another name, so the part
        // after the id has to differ.
        EXPECT_NE(exchange::exchangeSetup(home.path()).workingCopy, s.workingCopy);
        // Joined without a separator, so the two fields must supply the slash between them.
        EXPECT_EQ(s.exchangeFolder + s.exchangeName, home.path() + QStringLiteral("/KelpoExchange/KELPODBEXCHANGE.FDB"));
        EXPECT_EQ(s.templateFile, home.path() + QStringLiteral("/KelpoExchange/KelpoDBxchange.fdb"));
    }
}

// A colon ends a host name in the first path, but in the second, which starts with a slash, it
// belongs to a folder name and the path stays whole.
TEST(ExchangeSetup, LocalPathDropsTheHost)
{
    EXPECT_EQ(exchange::localPathOf(QStringLiteral("srv:/data/kelpo.fdb")), QStringLiteral("/data/kelpo.fdb"));
    EXPECT_EQ(exchange::localPathOf(QStringLiteral("/data/a:b/kelpo.fdb")), QStringLiteral("/data/a:b/kelpo.fdb"));
}

} // namespace
