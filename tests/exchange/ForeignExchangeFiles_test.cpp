// Exchange files this system did not make: code in them, a foreign table of
// the series list's name, a column lacking, a damaged or foreign file.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

// The loop covers the exchange file found at its usual place, one kind of code per case. The part
// after it covers a file picked in the dialog, and then proves that the trigger would have written
// into the main database had the window let it run.
TEST_F(ExchangeFileSafetyTest, AFileThatCarriesCodeIsRefusedBeforeItRuns)
{
    struct Case {
        const char* name;
        QString ddl;
        const char* object;
    };
    // The trigger bodies are put together at run time because writeIntoMain needs the site. The
    // first entry is used again after the loop, so the ON CONNECT trigger has to stay at index 0.
    const Case cases[] = {
        {"an ON CONNECT trigger writing into the main database",
         QStringLiteral("CREATE TRIGGER GREETING ACTIVE ON CONNECT AS BEGIN ") + writeIntoMain(site) +
             QStringLiteral(" END"),
         "trigger GREETING"},
        {"a table trigger",
         QStringLiteral("CREATE TRIGGER ON_DELETE FOR ST_0000 BEFORE DELETE AS BEGIN ") + writeIntoMain(site) +
             QStringLiteral(" END"),
         "trigger ON_DELETE"},
        {"a procedure", QStringLiteral("CREATE PROCEDURE HELPER AS BEGIN END"), "procedure HELPER"},
        {"a procedure of the template's name with another body",
         QStringLiteral("CREATE OR ALTER PROCEDURE GET_DIMENS_TRANS_VALUE (DIM_FROM INTEGER, DIM_TO INTEGER, "
                        "DIM_FROM_VALUE DOUBLE PRECISION) RETURNS (DIM_OK INTEGER, DIM_TRANS DOUBLE PRECISION) "
                        "AS BEGIN DIM_OK = 1; DIM_TRANS = 0; END"),
         "procedure GET_DIMENS_TRANS_VALUE"},
        {"a function", QStringLiteral("CREATE FUNCTION ONE RETURNS INTEGER AS BEGIN RETURN 1; END"),
         "function ONE"},
        {"a package", QStringLiteral("CREATE PACKAGE TOOLS AS BEGIN END"), "package TOOLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exchangeFileWithSeries();
        // An ON CONNECT trigger fires when a connection is made, so the connection that creates it
        // does not set it off; the next one would.
        xtest::ddl(site.exchangeFile(), c.ddl);
        expectRefusedAsForeign(site.exchangeFile(), QLatin1String(c.object));
    }
    // The file chosen in the dialog is refused the same way, and the
    // trigger was real: any other opening of the file runs it.
    exchangeFileWithSeries();
    const QString chosen = site.home() + QStringLiteral("/chosen.fdb");
    // The trigger goes into the copy alone. The exchange file at the usual place carries no
    // trigger when the window starts, so the refusal is owed to the chosen file.
    Site::copy(site.exchangeFile(), chosen);
    xtest::ddl(chosen, cases[0].ddl);
    // Taken before the window starts, so that the comparison further down covers the start, the
    // choice and every run tried.
    const QString before = mainState(site);
    msgs.clear();
    TClientForm& f = start(site);
    // This stands in for the file dialog and has to be set before the click that asks for a file.
    f.chooseFile = [&](const QString&) { return chosen; };
    f.BitBtn4Click();
    tryEveryRun(f);
    // One message in all: the choice is refused once, and the runs tried afterwards add none. The
    // assertion also guards the first() below against an empty list.
    ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(message(62) + QLatin1Char('\r') + message(63)));
    EXPECT_FALSE(f.exchangeReady());
    stop();
    EXPECT_EQ(mainState(site), before);
    // The count itself is of no interest; connecting to the file is what fires the trigger. It
    // comes after the comparison of the main database, which it would otherwise spoil, and the
    // next query finds the value the trigger wrote.
    one(chosen, QStringLiteral("SELECT COUNT(*) FROM ST_0000"));
    EXPECT_EQ(one(site.db, QStringLiteral("SELECT MIN(UM_0502_INSTITUTE) FROM UM_0500_INSTITUTE")),
              QStringLiteral("taken"));
}

// The table has the right name but none of the expected columns. The message lists the two it has,
// AMOUNT and NAME, together with ST_0001_MEASUREID, which it lacks.
TEST_F(ExchangeFileSafetyTest, AForeignTableOfTheSeriesListsNameGetsTheNoExchangeDatabaseMessage)
{
    QFile::remove(site.exchangeFile());
    {
        // The block ends the life of this attachment before the insert and the window open the
        // file.
        fb::Attachment att;
        att.create(xtest::login(site.exchangeFile(), QStringLiteral("WIN1252")), QStringLiteral("WIN1252"));
        att.executeImmediate(QStringLiteral("CREATE TABLE ST_0000 (NAME VARCHAR(20), AMOUNT INTEGER)"));
    }
    xtest::exec(site.exchangeFile(), {QStringLiteral("INSERT INTO ST_0000 VALUES ('pears', 3)")});
    TClientForm& f = start(site);
    EXPECT_EQ(shownTexts(), QStringList{message(58) + QStringLiteral("\rST_0000: AMOUNT, NAME, ST_0001_MEASUREID")});
    EXPECT_FALSE(f.exchangeReady());
    stop();
}

TEST_F(ExchangeFileSafetyTest, AFileLackingAColumnAsksBeforeTheImportAndNoImportsNothing)
{
    exchangeFileWithSeries();
    xtest::ddl(site.exchangeFile(), QStringLiteral("ALTER TABLE ST_3000 DROP ST_3090_REM"));
    xtest::ddl(site.exchangeFile(), QStringLiteral("ALTER TABLE ST_5000 DROP ST_5040_AC_TEXT"));
    // The value in the main database tells the two answers apart: after No it must still be there,
    // after Yes the import has replaced it with null.
    xtest::exec(site.db, {QStringLiteral("UPDATE ST_3000 SET ST_3090_REM = 'kept' WHERE ST_3001_MID = 4711")});
    const QString before = mainState(site);
    TClientForm& f = start(site);
    // The texts are the window's, loaded by its start.
    const QString question = message(53) + QStringLiteral("\r\rST_3000: ST_3090_REM\rST_5000: ST_5040_AC_TEXT");
    // Answers are button positions: 1 is No here, 0 is Yes.
    msgs.queueAnswer(1);
    run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
    // Exactly one message: after No the run ends without reaching the question about replacing the
    // series.
    EXPECT_EQ(shownTexts(), QStringList{question});
    EXPECT_TRUE(F_meldung->cmdCancel->isDefault()) << "No is the default";
    EXPECT_EQ(mainState(site), before);

    // Yes, and yes to replacing the series: the columns arrive empty.
    msgs.clear();
    // Two answers for three boxes: the first for the missing columns, the second for replacing the
    // series. The third box only informs.
    msgs.queueAnswer(0);
    msgs.queueAnswer(0);
    run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
    ASSERT_GE(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].text, question);
    EXPECT_TRUE(msgs.shown[1].text.startsWith(message(82).arg(QStringLiteral("4711")))) << msgs.shown[1].text.toStdString();
    // The end says what came in, and where.
    ASSERT_EQ(msgs.shown.size(), 3);
    EXPECT_EQ(msgs.shown[2].icon, kelpo::MsgIcon::Information);
    EXPECT_EQ(msgs.shown[2].text, xtest::closing(95, {"4711"}, site.db));
    // DISTINCT folds equal rows into one, so a single "<null>" shows that no reading of 'kept' is
    // left in any row of the series.
    EXPECT_EQ(rows(site.db, QStringLiteral("SELECT DISTINCT ST_3090_REM FROM ST_3000 WHERE ST_3001_MID = 4711")),
              QStringList{QStringLiteral("<null>")});
}

TEST_F(ExchangeFileSafetyTest, ADamagedOrForeignFileSaysSoBeforeTheEnginesText)
{
    exchangeFileWithSeries();
    QFile file(site.exchangeFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Every page after the header marked as encrypted, as a foreign file may look.
    QByteArray data = file.readAll();
    // The loop starts at 8192 to leave the header page as it was, so the refusal comes from the
    // pages behind it. The bytes changed are 8193, 16385 and so on; the OR sets one bit and keeps
    // the others.
    for (qsizetype page = 8192; page < data.size(); page += 8192)
        data[page + 1] = char(data[page + 1] | 0x80);
    // readAll has left the position at the end, where a write would append a second copy instead
    // of overwriting the first.
    file.seek(0);
    file.write(data);
    file.close();
    const QString before = mainState(site);

    TClientForm& f = start(site);
    tryEveryRun(f);
    ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
    // The message is made of parts parted by carriage returns: the program's own sentence, the
    // path, then the engine's text. The size is asserted first because three parts are indexed.
    const QStringList lines = shownTexts().first().split(QLatin1Char('\r'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], message(55));
    EXPECT_EQ(lines[1], site.exchangeFile());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Missing crypt plugin"))) << "the engine's text follows";
    EXPECT_FALSE(f.exchangeReady());
    stop();
    EXPECT_EQ(mainState(site), before);
}

} // namespace
