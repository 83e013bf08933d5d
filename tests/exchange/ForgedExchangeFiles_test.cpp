// Exchange files whose header says more than one plain database (a
// continuation, a shadow, a difference file) or what the engine would read
// otherwise; a backed-up and restored file is the same file.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

TEST_F(ExchangeFileSafetyTest, AFileThatIsNotOnePlainDatabaseIsRefusedByNameBeforeTheEngineOpensIt)
{
    using exchange::Refusal;
    // A user's backup of the main database, where a file names its continuation or its shadow.
    const QString backup = site.home() + QStringLiteral("/backup.fdb");
    const QString shadowMade = site.home() + QStringLiteral("/made-shadow.fdb");
    struct Case {
        const char* name;
        bool inTemplate;     // the template, with no exchange file yet
        QString ddl;
        Refusal refusal;
        bool isTheShadow;    // the shadow the statement made serves as the file itself
    };
    const Case cases[] = {
        {"a continuation", false, QStringLiteral("ALTER DATABASE ADD FILE '%1' STARTING AT %2"), Refusal::Continuation,
         false},
        {"a continuation of the template", true, QStringLiteral("ALTER DATABASE ADD FILE '%1' STARTING AT %2"),
         Refusal::Continuation, false},
        {"a shadow", false, QStringLiteral("CREATE SHADOW 1 '%1'"), Refusal::Shadow, false},
        {"a shadow of the template", true, QStringLiteral("CREATE SHADOW 1 '%1'"), Refusal::Shadow, false},
        {"the shadow of another database", false, QStringLiteral("CREATE SHADOW 1 '%1'"), Refusal::ShadowOf, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site::copy(xtest::exchangeTemplate(), site.templateFile());
        QFile::remove(site.exchangeFile());
        QFile::remove(backup);
        QFile::remove(shadowMade);
        if (!c.inTemplate)
            exchangeFileWithSeries();
        QString file = c.inTemplate ? site.templateFile() : site.exchangeFile();
        QString named = backup;
        if (c.isTheShadow) {
            // The shadow copied where the exchange file is expected; it names the file it shadows.
            const QString other = site.home() + QStringLiteral("/other.fdb");
            Site::copy(site.exchangeFile(), other);
            xtest::ddl(other, c.ddl.arg(shadowMade));
            Site::copy(shadowMade, site.exchangeFile());
            named = other;
        } else {
            // The engine makes the named file, next to take pages; a backup of the user's takes its place.
            const QString next = one(file, QStringLiteral("SELECT MON$PAGES + 1 FROM MON$DATABASE"));
            xtest::ddl(file, c.ddl.contains(QLatin1String("%2")) ? c.ddl.arg(backup, next) : c.ddl.arg(backup));
        }
        Site::copy(site.db, backup);
        const QByteArray backupBytes = xtest::fileBytes(backup);
        const QByteArray fileBytes = xtest::fileBytes(file);
        const QString before = mainState(site);
        msgs.clear();

        TClientForm& f = start(site);
        tryEveryRun(f);
        EXPECT_EQ(shownTexts(), QStringList{refusedMessage(file, c.refusal) + QLatin1Char('\r') + named})
            << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(f.exchangeReady());
        EXPECT_FALSE(QFile::exists(site.workingCopy())) << "no copy is left for the engine";
        stop();
        EXPECT_TRUE(xtest::fileBytes(backup) == backupBytes) << "the backup is as it was";
        EXPECT_TRUE(xtest::fileBytes(file) == fileBytes) << "the file is as it was";
        EXPECT_EQ(mainState(site), before);
    }
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

// The bytes of a file changed in place, its size cut or kept.
void forge(const QString& file, const std::function<void(QByteArray&)>& change)
{
    QByteArray bytes = xtest::fileBytes(file);
    change(bytes);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void put16(QByteArray& b, int at, int value)
{
    const quint16 v = quint16(value);
    std::memcpy(b.data() + at, &v, sizeof v);
}

int u16(const QByteArray& b, int at)
{
    quint16 v = 0;
    std::memcpy(&v, b.constData() + at, sizeof v);
    return v;
}

// Headers forged on the program's own template, as a file from another site
// may come: each is refused by name before the engine opens it (at the
// window's start, from the template, and chosen by its button), no run
// starts, and no file changes.
TEST_F(ExchangeFileSafetyTest, AForgedHeaderIsRefusedByNameBeforeTheEngineOpensIt)
{
    using exchange::Refusal;
    const QString backup = site.home() + QStringLiteral("/backup.fdb");
    const QString delta = site.home() + QStringLiteral("/exchange.delta");
    const QByteArray backupName = QFile::encodeName(backup);
    ASSERT_EQ(u16(xtest::fileBytes(xtest::exchangeTemplate()), 16), 8192);
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Refusal refusal;
        QString named;
    };
    const auto entry = [](int type, const QByteArray& bytes) { return char(type) + (char(bytes.size()) + bytes); };
    const Case cases[] = {
        {"a continuation entry after the recorded end, naming a copy of the main database",
         [&](const QString& file) {
             forge(file, [&](QByteArray& b) {
                 const QByteArray e = entry(2, backupName) + entry(3, QByteArray(4, '\x40')) + '\0';
                 b.replace(u16(b, 66), e.size(), e);
             });
         },
         Refusal::Continuation, backup},
        {"an entry the program does not know",
         [&](const QString& file) {
             forge(file, [&](QByteArray& b) {
                 const int end = u16(b, 66);
                 const QByteArray e = entry(11, "forged") + '\0';
                 b.replace(end, e.size(), e);
                 put16(b, 66, end + 8);
             });
         },
         Refusal::Damaged, QString()},
        {"a difference file",
         [&](const QString& file) {
             xtest::ddl(file, QStringLiteral("ALTER DATABASE ADD DIFFERENCE FILE '%1'").arg(delta));
         },
         Refusal::Difference, delta},
        {"a page size of 4096", [](const QString& file) { forge(file, [](QByteArray& b) { put16(b, 16, 4096); }); },
         Refusal::Damaged, QString()},
        {"a page size of 16384", [](const QString& file) { forge(file, [](QByteArray& b) { put16(b, 16, 16384); }); },
         Refusal::Damaged, QString()},
        {"a file cut 5,000 bytes short of its last page",
         [](const QString& file) { forge(file, [](QByteArray& b) { b.chop(5000); }); }, Refusal::Damaged, QString()},
        // Whole pages and an inventory after the header: the engine trusts it
        // and waits on the file without end.
        {"a page size of 16384 in whole pages, with a page inventory after the header",
         [](const QString& file) {
             forge(file, [](QByteArray& b) {
                 put16(b, 16, 16384);
                 b.append(QByteArray((16384 - b.size() % 16384) % 16384, '\0'));
                 b[16384] = 2;
             });
         },
         Refusal::PageSize, QString()},
    };
    // An engine that waits on a file ends the test program rather than hold it.
    const xtest::Deadline deadline(300000, "a forged header opened by the engine");
    enum class Way { Start, Template, Chosen };
    const QString chosenFile = site.home() + QStringLiteral("/KelpoExchange/chosen.fdb");
    for (const Case& c : cases)
        for (const Way way : {Way::Start, Way::Template, Way::Chosen}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::Start ? " at the start" : way == Way::Template ? " in the template" : " chosen"));
            Site::copy(xtest::exchangeTemplate(), site.templateFile());
            QFile::remove(site.exchangeFile());
            QFile::remove(chosenFile);
            if (way != Way::Template)
                exchangeFileWithSeries();
            const QString file = way == Way::Start ? site.exchangeFile() : way == Way::Template ? site.templateFile()
                                                                                               : chosenFile;
            if (way == Way::Chosen)
                Site::copy(site.exchangeFile(), chosenFile);
            c.make(file);
            Site::copy(site.db, backup);
            QMap<QString, QByteArray> bytes;
            for (const QString& p : {backup, site.exchangeFile(), site.templateFile(), chosenFile})
                bytes[p] = xtest::fileBytes(p);
            const QString before = mainState(site);
            msgs.clear();

            TClientForm& f = start(site);
            if (way == Way::Chosen) {
                ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
                f.chooseFile = [&](const QString&) { return chosenFile; };
                f.BitBtn4Click();
            }
            tryEveryRun(f);
            QString text = refusedMessage(file, c.refusal);
            if (!c.named.isEmpty())
                text += QLatin1Char('\r') + c.named;
            EXPECT_EQ(shownTexts(), QStringList{text}) << shownTexts().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(f.exchangeReady());
            EXPECT_FALSE(QFile::exists(site.workingCopy())) << "no copy is left for the engine";
            stop();
            for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
                EXPECT_TRUE(xtest::fileBytes(it.key()) == it.value()) << it.key().toStdString() << " is as it was";
            EXPECT_FALSE(QFile::exists(delta));
            EXPECT_EQ(mainState(site), before);
        }
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

// What gbak -b and gbak -c make of a file: the same exchange file, unless
// the restore gives it another page size.
void backUpAndRestore(const QString& file, const QStringList& restoreOptions)
{
    const QString backup = file + QStringLiteral(".fbk");
    const auto gbak = [](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-user"), kelpo::adminUser()} + args);
        ASSERT_TRUE(p.waitForFinished(300000)) << p.errorString().toStdString();
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    };
    gbak({QStringLiteral("-b"), file, backup});
    gbak(QStringList{QStringLiteral("-c")} + restoreOptions + QStringList{backup, file + QStringLiteral(".new")});
    QFile::remove(backup);
    Site::copy(file + QStringLiteral(".new"), file);
    QFile::remove(file + QStringLiteral(".new"));
}

TEST_F(ExchangeFileSafetyTest, ABackedUpAndRestoredExchangeFileIsTheSameFile)
{
    for (const QStringList& options : {QStringList{}, QStringList{QStringLiteral("-page_size"), QStringLiteral("16384")},
                                       QStringList{QStringLiteral("-page_size"), QStringLiteral("4096")}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        exchangeFileWithSeries();
        backUpAndRestore(site.exchangeFile(), options);
        msgs.clear();
        if (!options.isEmpty()) {
            // Restored with another page size it is no exchange file of this
            // system any more: refused by name, and left as it is.
            const QByteArray bytes = xtest::fileBytes(site.exchangeFile());
            TClientForm& f = start(site);
            EXPECT_FALSE(f.exchangeReady());
            EXPECT_EQ(shownTexts(), QStringList{refusedMessage(site.exchangeFile(), exchange::Refusal::PageSize)})
                << shownTexts().join(QLatin1Char('\n')).toStdString();
            stop();
            EXPECT_TRUE(xtest::fileBytes(site.exchangeFile()) == bytes);
            continue;
        }
        TClientForm& f = start(site);
        EXPECT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shownTexts(), QStringList());
        // Import, Export and Delete through the buttons, each replacing when asked.
        msgs.queueAnswer(0);
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
        ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown[0].text.startsWith(message(82).arg(QStringLiteral("4711"))));
        EXPECT_EQ(msgs.shown[1].text, xtest::closing(95, {"4711"}, site.db));
        msgs.clear();
        msgs.queueAnswer(0);
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown[0].text.startsWith(message(90).arg(QStringLiteral("4711"))));
        EXPECT_EQ(msgs.shown[1].text, xtest::closing(140, {"4711"}, site.exchangeFile()));
        EXPECT_EQ(xtest::seriesCounts(xtest::readingCopy(site.exchangeFile()), 4711), xtest::seriesCounts(site.db, 4711));
        msgs.clear();
        msgs.queueAnswer(0);
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Loeschen);
        EXPECT_EQ(shownTexts(), (QStringList{xtest::deleteQuestion(QStringLiteral("4711"), 2, 4, 2, 4, 1, 2),
                                             xtest::deletedClosing(1, {"4711"}, site.exchangeFile())}));
        EXPECT_EQ(one(site.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM ST_0000")), QStringLiteral("0"));
        stop();
    }
}

} // namespace
