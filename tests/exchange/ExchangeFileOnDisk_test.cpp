// The exchange file on disk: a full disk, a read-only folder, a folder or a
// pipe in its place, a sparse file.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

// A tmpfs of the given size at path, or the reason why there is none.
QString mountSmallDisk(const QString& path, qint64 bytes)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a small file system needs root");
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) != 0)
        return QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

TEST_F(ExchangeFileSafetyTest, AFullDiskNamesTheCauseAndTheFileStaysAsItWas)
{
    const QString disk = site.home() + QStringLiteral("/stick");
    QDir().mkpath(disk);
    const qint64 size = QFileInfo(site.templateFile()).size();
    // Room for the file, not for its new copy beside it.
    const QString reason = mountSmallDisk(disk, (size + 4095) / 4096 * 4096 + 65536);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{disk};

    const QString file = disk + QStringLiteral("/exchange.fdb");
    Site::copy(site.templateFile(), file);
    const QByteArray bytes = xtest::fileBytes(file);
    TClientForm& f = start(site);
    f.chooseFile = [&](const QString&) { return file; };
    f.BitBtn4Click();
    ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(shownTexts(), QStringList{message(50) + QLatin1Char(' ') + message(54) + QLatin1Char('\r') + file +
                                        QLatin1Char('\r') + QString::fromLocal8Bit(std::strerror(ENOSPC))});
    // The window shows the file as it is, ready for another try.
    EXPECT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QString());
    stop();
    EXPECT_EQ(xtest::fileBytes(file), bytes);
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("exchange.fdb")});
}

// A new exchange file chosen in a folder that cannot be written: the
// message names the file that could not be made, not the working copy.
TEST_F(ExchangeFileSafetyTest, ANewFileInAReadOnlyFolderNamesTheFileThatCouldNotBeMade)
{
    const QString folder = site.home() + QStringLiteral("/stick");
    QDir().mkpath(folder);
    // Root writes into any folder whatever its mode: a file system mounted read-only.
    int reason = EACCES;
    if (::geteuid() == 0) {
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "cannot mount a read-only tmpfs: " << std::strerror(errno);
        reason = EROFS;
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    struct Unmount {
        QString path;
        ~Unmount()
        {
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
    } unmount{folder};

    const QString file = folder + QStringLiteral("/new.fdb");
    TClientForm& f = start(site);
    f.chooseFile = [&](const QString&) { return file; };
    msgs.clear();
    msgs.queueAnswer(0);   // make it
    f.BitBtn4Click();
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(msgs.shown[1].text, QStringLiteral("The exchange file could not be made.") + QLatin1Char('\r') + file +
                                      QLatin1Char('\r') + QString::fromLocal8Bit(std::strerror(reason)));
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ExchangeFileSafetyTest, AFullDiskWhileTheWorkingCopyIsMadeNamesTheCause)
{
    exchangeFileWithSeries();
    const QString temporary = site.home() + QStringLiteral("/Temporary");
    // Room for half the file.
    const QString reason = mountSmallDisk(temporary, QFileInfo(site.exchangeFile()).size() / 2 / 4096 * 4096);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{temporary};
    const QByteArray bytes = xtest::fileBytes(site.exchangeFile());

    TClientForm& f = start(site);
    EXPECT_EQ(shownTexts(), QStringList{message(57) + QLatin1Char('\r') + QString::fromLocal8Bit(std::strerror(ENOSPC))});
    EXPECT_FALSE(f.exchangeReady());
    stop();
    EXPECT_EQ(xtest::fileBytes(site.exchangeFile()), bytes);
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "no half copy left";
}

// A name that is no file: the message says what it is, and nothing is copied.
TEST_F(ExchangeFileSafetyTest, AFolderOrAPipeAsTheExchangeFileIsNamedForWhatItIs)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* word;
    };
    const Case cases[] = {
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "folder"},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "named pipe (FIFO)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(site.exchangeFile()).removeRecursively();
        QFile::remove(site.exchangeFile());
        c.make(site.exchangeFile());
        msgs.clear();
        TClientForm& f = start(site);
        ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
        const QString shown = msgs.lastText();
        EXPECT_TRUE(shown.startsWith(message(57) + QLatin1Char('\r') + site.exchangeFile() + QLatin1Char('\r')))
            << shown.toStdString();
        EXPECT_TRUE(shown.section(QLatin1Char('\r'), 2).contains(QLatin1String(c.word))) << shown.toStdString();
        EXPECT_FALSE(f.exchangeReady());
        stop();
        EXPECT_FALSE(QFileInfo::exists(site.workingCopy()));
    }
    QDir(site.exchangeFile()).removeRecursively();
    QFile::remove(site.exchangeFile());
}

// A file far larger than its pages: the template extended by truncate.
class SparseFileTest : public ExchangeFileSafetyTest {
protected:
    static constexpr qint64 kSize = qint64(3) << 30;
    static constexpr qint64 kFew = qint64(64) << 20;
    void SetUp() override
    {
        ExchangeFileSafetyTest::SetUp();
        Site::copy(site.templateFile(), site.exchangeFile());
        ASSERT_TRUE(QFile(site.exchangeFile()).resize(kSize));
        ASSERT_LT(onDisk(site.exchangeFile()), kFew) << "the file system keeps holes";
    }
    static qint64 onDisk(const QString& path) { return qint64(statOf(path).st_blocks) * 512; }
    // The file as it stands, without reading gigabytes.
    static QString identity(const QString& path)
    {
        const struct stat st = statOf(path);
        return QStringLiteral("%1 %2 %3.%4").arg(st.st_ino).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    }
};

// Its holes stay holes in the working copy and in the copy back.
TEST_F(SparseFileTest, ItIsCopiedSparseBothWays)
{
    TClientForm& f = start(site);
    EXPECT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statOf(site.workingCopy()).st_size, kSize);
    EXPECT_LT(onDisk(site.workingCopy()), kFew) << "no gigabytes written into Temporary/";
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(msgs.lastText(), xtest::closing(140, {"4711"}, site.exchangeFile())) << msgs.lastText().toStdString();
    EXPECT_EQ(statOf(site.exchangeFile()).st_size, kSize);
    EXPECT_LT(onDisk(site.exchangeFile()), kFew) << "nor into the exchange file's folder";
    stop();
    EXPECT_EQ(xtest::seriesCounts(site.exchangeFile(), 4711), xtest::seriesCounts(site.db, 4711));
}

// A logout's signal after the first block of the copy stops it: no word on
// the file, the part made removed. The signal is blocked in this thread as
// the program blocks it, and pending once sent.
TEST_F(SparseFileTest, ATerminationRequestStopsTheCopyBetweenBlocks)
{
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    const QString before = identity(site.exchangeFile());
    int blocks = 0;
    exchange::ExchangeFile::afterBlock = [&] {
        if (++blocks == 1)
            pthread_kill(pthread_self(), SIGTERM);
    };
    TClientForm& f = start(site);
    exchange::ExchangeFile::afterBlock = nullptr;
    EXPECT_EQ(blocks, 1) << "no block after the signal";
    EXPECT_TRUE(msgs.shown.isEmpty()) << "a termination is no fault of the file: "
                                      << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_EQ(QDir(site.home() + QStringLiteral("/Temporary"))
                  .entryList({QStringLiteral("KelpoTEMPExchange*")}, QDir::Files | QDir::Hidden),
              QStringList())
        << "the partial copy is removed";
    stop();
    const timespec now{0, 0};
    EXPECT_EQ(sigtimedwait(&term, nullptr, &now), SIGTERM) << "the signal stays for the program's end";
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(identity(site.exchangeFile()), before);
}

} // namespace
