// What the program compares exchange files with is made once and kept in
// the user's cache folder: used again only while it is the user's own
// private file of this version with its checksum right, made anew
// otherwise, and a termination request during the making leaves nothing.
#include "exchange/ReferenceTemplate.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using exchange::ReferenceTemplate;

// The hand-made sets below are kept under this version; the full-schema test uses
// ReferenceTemplate::version() instead.
const QByteArray kVersion = "v1";

QStringList entriesOf(const QString& folder)
{
    // Hidden and System make dot files and dangling links count too, so a leftover of either kind
    // fails a comparison. A folder that does not exist gives an empty list, just as an empty one
    // does.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(ReferenceTemplate, MadeOnceThenReadAgainAsItWasMade)
{
    QTemporaryDir cache;
    const QString folder = cache.path() + QStringLiteral("/kelpo");
    int made = 0;
    // The folder does not exist yet, so load has to create it. The callback counts its calls,
    // which is how the test tells a making from a reading.
    const QSet<QString> first = ReferenceTemplate::load(folder, ReferenceTemplate::version(), [&] {
        ++made;
        return ReferenceTemplate::make();
    });
    EXPECT_EQ(made, 1);
    EXPECT_GT(first.size(), 100) << "the definitions of the whole schema";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    const QString kept = folder + QLatin1Char('/') + QLatin1String(ReferenceTemplate::kFileName);
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    EXPECT_EQ(entriesOf(folder), QStringList{QLatin1String(ReferenceTemplate::kFileName)});

    // The next opening reads what was kept and makes nothing.
    const QSet<QString> again = ReferenceTemplate::load(folder, ReferenceTemplate::version(), [&] {
        ++made;
        // An empty set differs from the first result, so a needless making would show in the
        // comparison as well as in the count.
        return QSet<QString>();
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(again, first);
}

TEST(ReferenceTemplate, CacheFolderFollowsTheUsersCacheSetting)
{
    const QByteArray old = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(ReferenceTemplate::cacheFolder(), QStringLiteral("/somewhere/cache/kelpo"));
    // A relative setting counts as none.
    qputenv("XDG_CACHE_HOME", "relative");
    EXPECT_EQ(ReferenceTemplate::cacheFolder(), QDir::homePath() + QStringLiteral("/.cache/kelpo"));
    qputenv("XDG_CACHE_HOME", old);
}

// What the program trusts must be what it wrote: any other file is made anew.
TEST(ReferenceTemplate, AKeptFileNotAsItWasWrittenIsMadeAnew)
{
    // Both makings and readings must give this set, so the result alone cannot tell them apart;
    // the counter does.
    const QSet<QString> madeSet{QStringLiteral("table ST_0000 0011"), QStringLiteral("view V_A 0022")};
    // The change is applied after a first load under kVersion, and the version given here is the
    // one passed to the two loads that follow.
    struct Case {
        const char* what;
        std::function<void(const QString& folder, const QString& file)> change;
        QByteArray version;
        bool keptAfter;   // the folder still takes a kept file
    };
    // The added line has the same shape as the entries of madeSet. A failed ASSERT leaves only the
    // lambda, not the test.
    const auto appendLine = [](const QString&, const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("procedure P_RUNS_CODE 0033\n");
    };
    const Case cases[] = {
        {"a definition added", appendLine, kVersion, true},
        {"a definition removed",
         [](const QString&, const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             QByteArray text = f.readAll();
             f.close();
             // Cuts the last line: the search starts before the final newline. With "a\nbb\n" (5
             // bytes) it finds index 1, chops 5 - 1 - 1 = 3 bytes and leaves "a\n". With a single
             // line it finds -1 and chops everything.
             text.chop(text.size() - text.lastIndexOf('\n', text.size() - 2) - 1);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(text);
         },
         kVersion, true},
        {"another version", [](const QString&, const QString&) {}, "v2", true},
        {"readable by others",
         [](const QString&, const QString& file) { ::chmod(QFile::encodeName(file).constData(), 0644); }, kVersion,
         true},
        {"a symbolic link to a copy",
         [](const QString& folder, const QString& file) {
             // The copy lies beside the cache folder, not in it, and gets mode 0600, so that its
             // content and permissions match the kept file and only the link differs.
             const QString copy = folder + QStringLiteral("/../copy");
             QFile::remove(copy);
             ASSERT_TRUE(QFile::copy(file, copy));
             ::chmod(QFile::encodeName(copy).constData(), 0600);
             QFile::remove(file);
             ASSERT_TRUE(QFile::link(copy, file));
         },
         kVersion, true},
        {"a second name of the file",
         [](const QString& folder, const QString& file) {
             const QString other = folder + QStringLiteral("/../other");
             QFile::remove(other);
             // A hard link changes neither content, owner nor mode, only the file's link count,
             // which becomes 2.
             ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
         },
         kVersion, true},
        {"the folder writable by others",
         [](const QString& folder, const QString&) { ::chmod(QFile::encodeName(folder).constData(), 0777); },
         kVersion, false},
        {"emptied", [](const QString&, const QString& file) { QFile(file).resize(0); }, kVersion, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh folder, so no change carries over to the next.
        QTemporaryDir cache;
        const QString folder = cache.path() + QStringLiteral("/kelpo");
        const QString file = folder + QLatin1Char('/') + QLatin1String(ReferenceTemplate::kFileName);
        int made = 0;
        const auto make = [&] {
            ++made;
            return madeSet;
        };
        ASSERT_EQ(ReferenceTemplate::load(folder, kVersion, make), madeSet);
        c.change(folder, file);
        EXPECT_EQ(ReferenceTemplate::load(folder, c.version, make), madeSet);
        // One making for the first load and one because of the change.
        EXPECT_EQ(made, 2);
        // Made anew and kept, where the folder allows: the next one reads it.
        EXPECT_EQ(ReferenceTemplate::load(folder, c.version, make), madeSet);
        // A third load that reads leaves the count at 2. With the folder open to others nothing
        // may be kept, so it makes the set once more and the count is 3.
        EXPECT_EQ(made, c.keptAfter ? 2 : 3);
    }
}

// Last in this program: the signal is taken out of the way at its end.
TEST(ReferenceTemplate, ATerminationRequestDuringTheMakingLeavesNothing)
{
    QTemporaryDir cache, scratch;
    const QString folder = cache.path() + QStringLiteral("/kelpo");
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    // Blocked before the watcher starts, so that the new thread inherits the mask and the signal
    // stays pending instead of interrupting the test.
    pthread_sigmask(SIG_BLOCK, &set, &old);
    // The request comes once the template's database is being made.
    const pthread_t self = pthread_self();
    // Either flag ends the watcher: sent once the signal is out, done if the making ended without
    // being seen.
    std::atomic<bool> done{false}, sent{false};
    std::thread watcher([&] {
        while (!done && !sent) {
            // The template is looked for one level down, in a subfolder of scratch. A subfolder
            // that vanishes between the two listings just yields no entries.
            for (const QString& sub : entriesOf(scratch.path()))
                for (const QString& f : entriesOf(scratch.path() + QLatin1Char('/') + sub))
                    if (f.startsWith(QStringLiteral("template.fdb.creating-")) && !sent) {
                        // Aimed at the test's own thread, the one that runs load, where it stays
                        // pending.
                        pthread_kill(self, SIGTERM);
                        sent = true;
                    }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int made = 0;
    bool stopped = false;
    try {
        ReferenceTemplate::load(folder, kVersion, [&] {
            ++made;
            return ReferenceTemplate::make(scratch.path());
        });
    } catch (const kelpo::TerminationRequested& e) {
        stopped = e.signalNumber() == SIGTERM;
    }
    // Set before the join, or a watcher that never saw the making would loop forever.
    done = true;
    watcher.join();
    // Checked only after the join, since a failed ASSERT returns and a thread still joinable at
    // its destruction ends the program.
    ASSERT_TRUE(sent) << "the making was seen";
    EXPECT_TRUE(stopped) << "the making stops; a termination is no failure of a file";
    EXPECT_EQ(kelpo::TerminationSignals::requested(), SIGTERM) << "the signal stays for the program's end";
    EXPECT_EQ(entriesOf(folder), QStringList()) << "nothing kept";
    EXPECT_EQ(entriesOf(scratch.path()), QStringList()) << "no half-made template";
    const timespec now{0, 0};
    // A zero timeout takes the pending signal without waiting. This must come before the old mask
    // is restored, because unblocking a SIGTERM that is still pending would deliver it.
    sigtimedwait(&set, nullptr, &now);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // Counted on entry to the callback, so the interrupted making is included and 1 means it was
    // not tried again.
    EXPECT_EQ(made, 1);
}

} // namespace
