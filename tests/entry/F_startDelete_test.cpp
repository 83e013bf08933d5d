// The Delete command of the entry window on the series page: the whole open
// series in one transaction, another series and the master rows untouched,
// a failing table keeping everything, and numbers that are not the open
// series deleting nothing.
#include "controls/TXEdit.h"
#include "core/F_Startseite.h"
#include "core/KelpoSession.h"
#include "core/Meldung.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "entry/F_start.h"
#include "entry/pages/SeriesPage.h"
#include "platform/Messenger.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using seriesdb::column;
using seriesdb::count;
using seriesdb::exec;

const QStringList kSeriesTables{"ST_0000", "ST_1000", "ST_2000", "ST_2500", "ST_3000", "ST_3100",
                                "ST_4000", "ST_4100", "ST_4500", "ST_5000", "ST_5100", "ST_5300",
                                "ST_5400", "ST_5800", "ST_7000", "ST_8000", "ST_9000", "ST_11000",
                                "ST_11100", "ST_14000", "ST_15000"};
constexpr int kA = 2501011;
constexpr int kB = 2501012;

class DeleteCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldHome = qgetenv("KELPO_HOME");
        home = dir.path() + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/database"));
        ASSERT_TRUE(QFile::copy(db.path(), home + QStringLiteral("/database/kelpo.fdb")));
        QFile::setPermissions(home + QStringLiteral("/database/kelpo.fdb"), QFile::ReadOwner | QFile::WriteOwner);
        qputenv("KELPO_HOME", home.toUtf8());
        if (!NDM)
            NDM = new TNDM;
        Session = &session;
        session.userid = 1;
        session.user_anmel = 1;
        if (!F_meldung)
            F_meldung = new TF_meldung;
        window = std::make_unique<TF_start>();
        F_start = window.get();
        TUebersetzer loader;
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        window->setScreenWidth(1280);
        window->show();
        page = qobject_cast<kelpo::SeriesPage*>(window->TS_0000);
    }
    void TearDown() override
    {
        window.reset();
        NDM->disconnect();
        Session = nullptr;
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        liste_uebersetzungen_formular.clear();
        qputenv("KELPO_HOME", oldHome);
    }

    // One row in `table`: `first` in its first column, 1 in every other
    // column that may not be NULL.
    static void fillRow(const QString& table, const QVariant& first)
    {
        const QVariantList cols = column(
            "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
            "AND (RDB$NULL_FLAG = 1 OR RDB$FIELD_POSITION = 0) ORDER BY RDB$FIELD_POSITION",
            {table});
        QStringList names, marks;
        QVariantList values;
        for (const QVariant& c : cols) {
            names << c.toString();
            marks << "?";
            values << (values.isEmpty() ? first : QVariant(1));
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")), values);
    }

    static int rowsOf(const QString& table, int mid)
    {
        const QString first = column("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                     "RDB$RELATION_NAME = ? AND RDB$FIELD_POSITION = 0",
                                     {table})
                                  .value(0)
                                  .toString();
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, first), {mid});
    }

    // The tables that hold a row of the series.
    static QStringList tablesHolding(int mid)
    {
        QStringList out;
        for (const QString& t : kSeriesTables)
            if (rowsOf(t, mid) > 0)
                out << t;
        return out;
    }

    // Series A and B with a row in every table, a premise and a product of
    // the master tables.
    void storeTwoSeries()
    {
        for (int mid : {kA, kB})
            for (const QString& t : kSeriesTables)
                fillRow(t, mid);
        exec("UPDATE ST_0000 SET ST_0042_DATE_BEGIN = '2025-03-01'");
        fillRow("BAS_1100", 900);
        fillRow("BAS_7100", 1);
    }

    void open(int mid)
    {
        page->XE_messserie->setText(QString::number(mid));
        page->XE_messserieExit();
        ASSERT_EQ(window->series.messserieNr, QString::number(mid));
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        msgs.clear();
    }

    // Ctrl+D.
    void deleteShown() { window->SB_loeschenClick(window.get()); }

    QByteArray oldHome;
    testsupport::TestDatabase db;
    QTemporaryDir dir;
    QString home;
    TKelpoSession session;
    kelpo::ScriptedMessenger msgs;
    std::unique_ptr<TF_start> window;
    kelpo::SeriesPage* page = nullptr;
};

TEST_F(DeleteCommandTest, OpenSeriesGoesWholeAndNothingElse)
{
    storeTwoSeries();
    ASSERT_EQ(tablesHolding(kA), kSeriesTables);
    open(kA);
    deleteShown();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_TRUE(msgs.shown[0].text.endsWith(QString::number(kA) + " " + kelpo::EntryPage::message(25)))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(tablesHolding(kA), QStringList());
    EXPECT_EQ(tablesHolding(kB), kSeriesTables);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_1100 WHERE BAS_1102_PID = 900"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_7100"), 1);
    EXPECT_TRUE(window->series.messserieNr.isEmpty());
    EXPECT_EQ(window->series.status, QLatin1Char('N'));
    EXPECT_TRUE(page->XE_messserie->text().isEmpty());
    EXPECT_TRUE(window->series.liste_Samples.empty());
}

TEST_F(DeleteCommandTest, FailingTableKeepsTheWholeSeriesOpen)
{
    storeTwoSeries();
    seriesdb::refuseDeletesFrom(QStringLiteral("ST_7000"));
    open(kA);
    deleteShown();
    EXPECT_TRUE(msgs.lastText().startsWith("database-error: ")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().contains("refused by test"));
    EXPECT_EQ(tablesHolding(kA), kSeriesTables);
    EXPECT_EQ(window->series.messserieNr, QString::number(kA));
}

TEST_F(DeleteCommandTest, NumberThatIsNotTheOpenSeriesDeletesNothing)
{
    storeTwoSeries();
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    msgs.clear();
    deleteShown();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(14)) << "no series open, no number";

    open(kA);
    page->XE_messserie->setText(QString::number(kB));   // typed, not opened
    deleteShown();
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(14));
    EXPECT_EQ(tablesHolding(kA), kSeriesTables);
    EXPECT_EQ(tablesHolding(kB), kSeriesTables);
}

TEST_F(DeleteCommandTest, ImportOfASampleIsAskedForOnlyWhenThereIsOne)
{
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0042_DATE_BEGIN) VALUES (?, 1, '2025-03-01')",
         {kA});
    exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2511_FILENAME) "
         "VALUES (?, 5, 'R', '1', 'counter.txt')",
         {kA});
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11005_FID) VALUES (?, 1, 2, 5)", {kA});
    exec("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID) VALUES (?, 1, 1, 0)", {kA});
    open(kA);
    EXPECT_EQ(window->delete_import_of_sample("1"), 1);
    EXPECT_TRUE(msgs.shown.isEmpty());

    msgs.queueAnswer(1);
    EXPECT_EQ(window->delete_import_of_sample("2"), 2);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(41) + "counter.txt");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000") + count("SELECT COUNT(*) FROM ST_11100"), 2);

    EXPECT_EQ(window->delete_import_of_sample("2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000") + count("SELECT COUNT(*) FROM ST_11100"), 0);
}

} // namespace
