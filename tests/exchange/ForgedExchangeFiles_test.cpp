// Exchange files whose header says more than one plain database (a
// continuation, a shadow, a difference file); a backed-up and restored file
// is the same file.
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
