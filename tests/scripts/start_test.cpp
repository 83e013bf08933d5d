// The start command in a copy of the repository, run as an ordinary user
// (root runs it as nobody): the program folder with its default settings,
// Help/ and the demo database, the login line last. The build is a stand-in
// that puts the built kelpo-admin and a Pkelpo that only leaves a mark.
#include "core/DatabaseName.h"
#include "core/NDM.h"
#include "core/PasswordCheck.h"
#include "platform/IniFile.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/OwnLockFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void giveTreeTo(const QString& root, uid_t uid)
{
    auto own = [uid](const QString& p) { ASSERT_EQ(::lchown(p.toLocal8Bit().constData(), uid, uid), 0) << p.toStdString(); };
    own(root);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        own(it.next());
}

struct Outcome {
    int status = -1;
    QStringList lines;
    QString err;
};

class StartScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString built = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/kelpo-admin");
        if (!QFileInfo(built).isExecutable())
            GTEST_SKIP() << "kelpo-admin is not built";
        // The script's user may not be able to enter the checkout (a home
        // folder, a private temporary folder): it gets its own copy.
        admin = dir.path() + QStringLiteral("/kelpo-admin");
        ASSERT_TRUE(QFile::copy(built, admin));
        repo = dir.path() + QStringLiteral("/repo");
        QDir().mkpath(repo + QStringLiteral("/scripts"));
        QDir().mkpath(dir.path() + QStringLiteral("/home"));
        const QString src = QStringLiteral(KELPO_SOURCE_DIR "/scripts/");
        for (const char* name : {"start.sh", "install-deps.sh", "exchange-files.sh", "demo-roles.txt"})
            ASSERT_TRUE(QFile::copy(src + QLatin1String(name), repo + QStringLiteral("/scripts/") + QLatin1String(name)));
        write(repo + QStringLiteral("/scripts/build.sh"),
              "#!/usr/bin/env bash\nset -e\ncd \"$(dirname \"$0\")/..\"\nmkdir -p build/bin\n"
              "echo \"$*\" > build/targets\ncp \"$KELPO_TEST_ADMIN\" build/bin/kelpo-admin\n"
              "printf '#!/bin/sh\\necho started > \"$(dirname \"$0\")/Pkelpo.started\"\\n' > build/bin/Pkelpo\n"
              "chmod +x build/bin/Pkelpo\n");
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    }

    Outcome start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KELPO_HOME"));
        env.remove(QStringLiteral("KELPO_MESSAGES"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("KELPO_TEST_ADMIN"), admin);
        QProcess p;
        p.setProcessEnvironment(env);
        if (::geteuid() == 0) {
            // The script's user cannot use root's lock folder.
            testsupport::giveOwnLockFolder(p, dir.path(), env);
            giveTreeTo(dir.path(), kNobody);
        }
        const QStringList script{repo + QStringLiteral("/scripts/start.sh")};
        if (::geteuid() == 0)
            p.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "bash"} + script);
        else
            p.start(QStringLiteral("bash"), script);
        Outcome r;
        if (!p.waitForFinished(300000))
            return r;
        r.status = p.exitCode();
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString bin() const { return repo + QStringLiteral("/build/bin"); }

    QTemporaryDir dir;
    QString repo, admin;
};

TEST_F(StartScript, PreparesTheProgramFolderAndPrintsTheLoginLast)
{
    const QString ini = bin() + QStringLiteral("/kelpo.ini");
    const QString db = bin() + QStringLiteral("/database/kelpo.fdb");
    ASSERT_FALSE(QFile::exists(ini));

    const Outcome first = start();
    ASSERT_EQ(first.status, 0) << first.err.toStdString() << first.lines.join("\n").toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    ASSERT_FALSE(first.lines.isEmpty());
    const QRegularExpression loginLine(QStringLiteral("^Log in as user 'demo' with the password: ([A-Za-z0-9]{12})$"));
    const auto login = loginLine.match(first.lines.last());
    ASSERT_TRUE(login.hasMatch()) << first.lines.join("\n").toStdString();

    // Only the programs are built; the program was started.
    QFile targets(repo + QStringLiteral("/build/targets"));
    ASSERT_TRUE(targets.open(QIODevice::ReadOnly));
    EXPECT_EQ(targets.readAll().trimmed(), "Pkelpo Kelpo_Exchange kelpo-admin");
    EXPECT_TRUE(QFile::exists(bin() + QStringLiteral("/Pkelpo.started")));

    // The documented settings, read by the program's own rules.
    kelpo::IniFile settings(ini);
    const QString K = QStringLiteral("KELPO");
    EXPECT_EQ(settings.readString(K, "Netz"), "0");
    EXPECT_EQ(settings.readString(K, "Host"), "");
    EXPECT_EQ(settings.readString(K, "dbPfad"), "");
    EXPECT_EQ(settings.readString(K, "WelcomePage"), "false");
    EXPECT_EQ(settings.readString(K, "Analytic"), "false");
    EXPECT_EQ(settings.readString(K, "Scaled"), "true");
    EXPECT_EQ(settings.readString(K, "P-Version"), "1.0");
    EXPECT_TRUE(settings.valueExists(K, "PdfViewer"));
    const kelpo::DatabaseSetup setup = kelpo::databaseSetupFromSettings(bin(), settings);
    EXPECT_EQ(setup.databaseName, db);
    EXPECT_FALSE(setup.serverMode);
    EXPECT_EQ(setup.pVersion, "1.0");

    // Help/ and the database belong to the user who ran it.
    const uid_t runner = ::geteuid() == 0 ? kNobody : ::geteuid();
    EXPECT_TRUE(QFileInfo(bin() + QStringLiteral("/Help")).isDir());
    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(QFileInfo(db).ownerId(), runner);
    EXPECT_EQ(QFileInfo(ini).ownerId(), runner);

    // The printed password is the demo user's.
    testsupport::connectNdm(db);
    const QStringList demo = testsupport::queryRows(
        "SELECT UM_0721_PASSWORDSALT, UM_0720_USERPASSWORD FROM UM_0700_USERS WHERE UM_0711_USERNAME = 'demo'");
    testsupport::disconnectNdm();
    ASSERT_EQ(demo.size(), 1);
    EXPECT_EQ(kelpo::passwordCheckValueB64(demo[0].section('|', 0, 0), login.captured(1)), demo[0].section('|', 1, 1));

    // A second start keeps the settings and the database as they are.
    ASSERT_TRUE(settings.writeString(K, "Scaled", "false"));
    const Outcome second = start();
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    ASSERT_FALSE(second.lines.isEmpty());
    EXPECT_TRUE(second.lines.last().startsWith("Log in with your user name and password")) << second.lines.last().toStdString();
    EXPECT_FALSE(second.lines.join("\n").contains("password:"));
    EXPECT_EQ(settings.readString(K, "Scaled"), "false");
}

} // namespace
