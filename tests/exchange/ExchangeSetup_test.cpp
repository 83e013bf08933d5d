// Settings to paths: the main database by the settings, the working copy and
// the exchange files always below the program folder.
#include "exchange/ExchangeSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

TEST(ExchangeSetup, SettingsGiveTheMainDatabaseAndTheWorkingCopy)
{
    struct Case {
        const char* name;
        const char* ini;        // nullptr: no kelpo.ini
        QString mainDatabase;   // "<home>" stands for the program folder
        bool serverMode;
        bool analytic;
    };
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
        QTemporaryDir home;
        if (c.ini) {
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
        EXPECT_EQ(s.workingCopy, home.path() + QStringLiteral("/Temporary/KelpoTEMPExchange.fdb"));
        EXPECT_EQ(s.exchangeFolder + s.exchangeName, home.path() + QStringLiteral("/KelpoExchange/KELPODBEXCHANGE.FDB"));
        EXPECT_EQ(s.templateFile, home.path() + QStringLiteral("/KelpoExchange/KelpoDBxchange.fdb"));
    }
}

TEST(ExchangeSetup, SameFileSeesThroughLinksAndNotThroughCase)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/kelpo.fdb");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(file, dir.path() + QStringLiteral("/link.fdb")));
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + QStringLiteral("/sub")));
    EXPECT_TRUE(exchange::sameFile(dir.path() + QStringLiteral("/link.fdb"), file));
    EXPECT_TRUE(exchange::sameFile(dir.path() + QStringLiteral("/sub/./kelpo.fdb"), file));
    EXPECT_TRUE(exchange::sameFile(dir.path() + QStringLiteral("/sub/new.fdb"), dir.path() + QStringLiteral("/new.fdb")));
    EXPECT_FALSE(exchange::sameFile(dir.path() + QStringLiteral("/KELPO.FDB"), file));
    // A hard link has a path of its own and is the same file.
    const QString hard = dir.path() + QStringLiteral("/hard.fdb");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
    EXPECT_TRUE(exchange::sameFile(hard, file));
    EXPECT_EQ(exchange::localPathOf(QStringLiteral("srv:/data/kelpo.fdb")), QStringLiteral("/data/kelpo.fdb"));
    EXPECT_EQ(exchange::localPathOf(QStringLiteral("/data/a:b/kelpo.fdb")), QStringLiteral("/data/a:b/kelpo.fdb"));
}

TEST(ExchangeSetup, ReplaceFileWritesThroughALinkAndGivesTheSystemsErrorText)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source.fdb");
    const QString real = dir.path() + QStringLiteral("/real.fdb");
    const QString link = dir.path() + QStringLiteral("/link.fdb");
    for (const auto& [path, bytes] : {std::pair{source, QByteArray("new")}, std::pair{real, QByteArray("old")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(QFile::link(real, link));
    QString error;
    ASSERT_TRUE(exchange::replaceFile(source, link, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    EXPECT_FALSE(exchange::replaceFile(source, dir.path() + QStringLiteral("/gone/x.fdb"), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace
