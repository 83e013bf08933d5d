// The one-copy lock: where no runtime folder is set, its folder below the
// temporary folder must be private to this user.
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the lock folder used when XDG_RUNTIME_DIR is not set. The fixture points TMPDIR at a
// fresh folder, and the test lets one SingleInstance create the lock folder there and hold the
// lock against a second. It then spoils that folder in one way after another and expects each new
// guard to be refused with a fitting message.
class SingleInstanceFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        oldTmp = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // Has to be the same name SingleInstance forms itself: for user id 1000 it ends in
        // /kelpo-1000.
        folder = tmp.path() + QStringLiteral("/kelpo-") + QString::number(::getuid());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTmp);
    }
    QByteArray native() const { return QFile::encodeName(folder); }

    QTemporaryDir tmp;
    QByteArray oldRuntime, oldTmp;
    QString folder;
};

TEST_F(SingleInstanceFallback, PrivateFolderOrAClearMessage)
{
    {
        kelpo::SingleInstance first(QStringLiteral("Probe"), QStringLiteral("/opt/kelpo äu"));
        EXPECT_TRUE(first.acquired());
        struct stat info;
        ASSERT_EQ(::lstat(native().constData(), &info), 0);
        // The mask drops the file type bits, leaving the permissions alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        kelpo::SingleInstance second(QStringLiteral("Probe"));
        EXPECT_FALSE(second.acquired());
        // Not acquired with an empty error means another copy runs; a text means the lock could
        // not be taken at all.
        EXPECT_EQ(second.error(), QString()) << "held by the first copy: no error";
        EXPECT_EQ(second.holder(), QStringLiteral("/opt/kelpo äu")) << "the refused copy knows which one runs";
    }

    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* message;
    };
    // The order counts: the first three cases alter the folder left by the block above, the fourth
    // puts a link in its place, and the last removes that link and makes a new folder.
    const Case cases[] = {
        {"open to others", [&] { ::chmod(native().constData(), 0777); }, "is open to other users (mode 0777, not 0700)"},
        {"group-readable", [&] { ::chmod(native().constData(), 0750); }, "is open to other users (mode 0750, not 0700)"},
        {"another user's", [&] { ::chmod(native().constData(), 0700); ::chown(native().constData(), 65534, 65534); },
         "belongs to another user"},
        {"a link", [&] {
             // The link leads to a real folder, so only a look at the link itself can tell the
             // difference.
             QDir(folder).removeRecursively();
             QFile::link(tmp.path(), folder);
         }, "is not a folder"},
        {"lock file a link", [&] {
             QFile::remove(folder);
             ::mkdir(native().constData(), 0700);
             QFile::link(QStringLiteral("/etc/passwd"), folder + QStringLiteral("/Probe.lock"));
         }, "cannot be opened"},
    };
    for (const Case& c : cases) {
        if (QByteArray(c.what) == "another user's" && ::getuid() != 0)
            continue;   // only root can give a folder away
        c.plant();
        kelpo::SingleInstance guard(QStringLiteral("Probe"));
        EXPECT_FALSE(guard.acquired()) << c.what;
        EXPECT_TRUE(guard.error().contains(QLatin1String(c.message))) << c.what << ": " << guard.error().toStdString();
        if (::getuid() == 0)
            ::chown(native().constData(), 0, 0);
    }
}

} // namespace
