// The exchange window says what its runs did: an empty list says it is
// empty, each run ends with a box saying what was done, the status beside
// the progress belongs to the run that made it, and a header click sorts
// the rows shown by their text, keeping the ticks.
#include "core/KelpoAdmin.h"
#include "exchange/CaptionPanel.h"
#include "tests/exchange/ClientFormFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using xtest::message;
using xtest::rows;
using xtest::Site;

class ExchangeRunsTest : public xtest::ClientFormTest {
protected:
    static QLabel* emptyNote(kelpo::TAlignStringGrid* grid)
    {
        return grid->findChild<QLabel*>(grid->objectName() == QLatin1String("ASG_Quelle")
                                            ? QStringLiteral("L_emptyQuelle")
                                            : QStringLiteral("L_emptyServer"));
    }
    static QStringList column(kelpo::TAlignStringGrid* grid, int c)
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out << grid->Cells(c, r);
        return out;
    }
    static QStringList ticked(kelpo::TAlignStringGrid* grid)
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(0, r) == QLatin1String("1"))
                out << grid->Cells(2, r);
        return out;
    }
    // The status beside the progress: the series id, the progress, the closing text.
    static QString status(const TClientForm& f)
    {
        return f.L_anzeige->text() + QLatin1Char('|') +
               (f.pb->isVisible() ? QString::number(f.pb->value()) : QStringLiteral("-")) + QLatin1Char('|') +
               (f.Panel4->isVisible() ? f.Panel4->caption() : QStringLiteral("-"));
    }
    static void clickHeader(kelpo::TAlignStringGrid* grid, int c)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c, 0).center());
    }
};

TEST_F(ExchangeRunsTest, AnEmptyFileListsNothingSaysSoAndEachRunOnItSaysNothingWasDone)
{
    Site a(7);
    xtest::seedSeries(a.db, 4711);
    Site::copy(a.templateFile(), a.exchangeFile());
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.ASG_Quelle->RowHeights(1), 0) << "no row to tick";
    ASSERT_TRUE(emptyNote(f.ASG_Quelle));
    EXPECT_TRUE(emptyNote(f.ASG_Quelle)->isVisible());
    EXPECT_EQ(emptyNote(f.ASG_Quelle)->text(), message(153));
    EXPECT_FALSE(emptyNote(f.ASG_Server)->isVisible());

    struct Case {
        const char* what;
        QPushButton* button;
        int message, status;
    };
    const Case cases[] = {{"Import", f.BBtn_Holen, 144, 151},
                          {"Delete", f.BBtn_Loeschen, 145, 152},
                          {"Export", f.BBtn_Senden, 143, 150},
                          {"Export without confidential data", f.BBtn_Export_without, 143, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever a tick on the blank row would do.
        f.ASG_Quelle->setCells(0, 1, QStringLiteral("1"));
        msgs.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(shownTexts(), QStringList{message(c.message) + QLatin1Char('\r') + message(146)});
        EXPECT_EQ(status(f), QStringLiteral("|-|") + message(c.status));
    }
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT COUNT(*) FROM ST_0000")), QStringLiteral("1"));
    EXPECT_EQ(xtest::one(xtest::readingCopy(a.exchangeFile()), QStringLiteral("SELECT COUNT(*) FROM ST_0000")),
              QStringLiteral("0"));

    // A series in the file: listed, the note gone.
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(column(f.ASG_Quelle, 2), QStringList{QStringLiteral("4711")});
    EXPECT_GT(f.ASG_Quelle->RowHeights(1), 0);
    EXPECT_FALSE(emptyNote(f.ASG_Quelle)->isVisible());
}

TEST_F(ExchangeRunsTest, EachRunEndsSayingWhatItDidAndItsStatusIsItsOwn)
{
    Site a(7);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    const QString id = QStringLiteral("4711");

    run(f.ASG_Server, {id}, f.BBtn_Senden);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(140, {id}, a.exchangeFile())});
    EXPECT_EQ(status(f), QStringLiteral("4711|20|") + message(147).arg(id));

    // An Import answered No stores nothing and says so; the export's status is gone.
    const QByteArray stored = xtest::seriesDigest(a.db, 4711);
    msgs.clear();
    msgs.queueAnswer(1);
    run(f.ASG_Quelle, {id}, f.BBtn_Holen);
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(msgs.shown[0].text.startsWith(message(82).arg(id)));
    EXPECT_EQ(msgs.shown[1].text, message(144) + '\r' + xtest::runCounts(1, 0, 0, 1));
    EXPECT_EQ(status(f), QStringLiteral("|-|") + message(151));
    EXPECT_EQ(xtest::seriesDigest(a.db, 4711), stored);

    msgs.clear();
    msgs.queueAnswer(0);
    run(f.ASG_Quelle, {id}, f.BBtn_Holen);
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(msgs.shown[1].text, xtest::closing(95, {id}, a.db));
    EXPECT_EQ(status(f), QStringLiteral("4711|20|") + message(148).arg(id));

    // Another file: the chooser starts in the folder of the file in use; the status goes.
    const QString other = a.home() + QStringLiteral("/KelpoExchange/other.fdb");
    Site::copy(a.templateFile(), other);
    QString startedOn;
    f.chooseFile = [&](const QString& start) {
        startedOn = start;
        return other;
    };
    msgs.clear();
    f.BitBtn4Click();
    EXPECT_EQ(startedOn, a.exchangeFile());
    EXPECT_EQ(status(f), QStringLiteral("|-|-"));
    EXPECT_TRUE(emptyNote(f.ASG_Quelle)->isVisible());

    run(f.ASG_Server, {id}, f.BBtn_Export_without);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(141, {id}, other)});
    msgs.clear();
    msgs.queueAnswer(0);
    run(f.ASG_Quelle, {id}, f.BBtn_Loeschen);
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(msgs.shown[0].text.startsWith(message(64) + QStringLiteral(" 4711\r")));
    EXPECT_EQ(msgs.shown[1].text, xtest::deletedClosing(1, {id}, other));
    EXPECT_EQ(status(f), QStringLiteral("|-|") + message(149).arg(id));
    EXPECT_EQ(xtest::one(other, QStringLiteral("SELECT COUNT(*) FROM ST_0000")), QStringLiteral("0"));
}

// The Delete asks with what goes out of the file with the series (the master
// rows only when no other series there uses them), and its closing box
// counts only what a delete does.
TEST_F(ExchangeRunsTest, ADeleteAsksWithWhatGoesWithTheSeriesAndCountsOnlyWhatADeleteDoes)
{
    Site a(7);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    xtest::seedSeries(a.db, 4712);
    Site::copy(a.templateFile(), a.exchangeFile());
    engineExport(a, a.exchangeFile(), 4711);
    engineExport(a, a.exchangeFile(), 4712);
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());

    // Both ticked: No to 4712, Yes to 4711, whose master rows 4712 still uses.
    msgs.clear();
    msgs.queueAnswer(1);
    msgs.queueAnswer(0);
    run(f.ASG_Quelle, {QStringLiteral("4711"), QStringLiteral("4712")}, f.BBtn_Loeschen);
    EXPECT_EQ(shownTexts(), (QStringList{xtest::deleteQuestion(QStringLiteral("4712"), 2, 4, 0, 0, 0, 0),
                                         xtest::deleteQuestion(QStringLiteral("4711"), 2, 4, 0, 0, 0, 0),
                                         xtest::deletedClosing(2, {QStringLiteral("4711")}, a.exchangeFile())}));

    // The last series takes its master rows along.
    msgs.clear();
    msgs.queueAnswer(0);
    run(f.ASG_Quelle, {QStringLiteral("4712")}, f.BBtn_Loeschen);
    EXPECT_EQ(shownTexts(), (QStringList{xtest::deleteQuestion(QStringLiteral("4712"), 2, 4, 2, 4, 1, 2),
                                         xtest::deletedClosing(1, {QStringLiteral("4712")}, a.exchangeFile())}));
}

TEST_F(ExchangeRunsTest, AHeaderClickSortsByTheShownTextKeepsTheTicksAndASecondClickReverses)
{
    Site a(7);
    // Users named against their ids' order, and one this database does not know.
    const int zoe = kelpo::KelpoAdmin::addUser(a.db, 7, QStringLiteral("zoe"), QStringLiteral("pw"), {});
    const int adam = kelpo::KelpoAdmin::addUser(a.db, 7, QStringLiteral("Adam"), QStringLiteral("pw"), {});
    const int bob = kelpo::KelpoAdmin::addUser(a.db, 7, QStringLiteral("bob"), QStringLiteral("pw"), {});
    xtest::seedHeader(a.db, 4711, 7, QVariant(), zoe);
    xtest::seedHeader(a.db, 4712, 7, QVariant(), adam);
    xtest::seedHeader(a.db, 4713, 7, QVariant(), bob);
    xtest::seedHeader(a.db, 4714, 7, QVariant(), 999);
    // Input dates whose texts (day first) order otherwise than the days.
    xtest::exec(a.db, {"UPDATE ST_0000 SET ST_0005_INPUTDATE = DATE '2024-02-15' WHERE ST_0001_MEASUREID = 4711",
                       "UPDATE ST_0000 SET ST_0005_INPUTDATE = DATE '2025-01-02' WHERE ST_0001_MEASUREID = 4713",
                       "UPDATE ST_0000 SET ST_0005_INPUTDATE = DATE '2023-10-10' WHERE ST_0001_MEASUREID = 4714"});
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    kelpo::TAlignStringGrid* g = f.ASG_Server;
    EXPECT_EQ(g->Cells(7, 0), QStringLiteral("Measurement strategy "));
    EXPECT_EQ(column(g, 2), (QStringList{"4714", "4713", "4712", "4711"}));
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->Cells(2, r) == QLatin1String("4712") || g->Cells(2, r) == QLatin1String("4714"))
            g->setCells(0, r, QStringLiteral("1"));

    struct Step {
        int column;
        QStringList ids;
    };
    const Step steps[] = {
        {4, {"4712", "4713", "4714", "4711"}},   // Adam, bob, User id 999, zoe
        {4, {"4711", "4714", "4713", "4712"}},   // the second click reverses
        {6, {"4714", "4711", "4712", "4713"}},   // by the days shown
        {2, {"4711", "4712", "4713", "4714"}},
        {2, {"4714", "4713", "4712", "4711"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.column);
        clickHeader(g, s.column);
        EXPECT_EQ(column(g, 2), s.ids);
        EXPECT_EQ(column(g, 1), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(ticked(g), s.ids.filter(QRegularExpression(QStringLiteral("4712|4714"))));
    }
    EXPECT_EQ(column(g, 4), (QStringList{"User id 999", "bob", "Adam", "zoe"}));

    // The ticks kept are the series the next run takes.
    msgs.clear();
    QTest::mouseClick(f.BBtn_Senden, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(140, {"4714", "4712"}, a.exchangeFile())});
    EXPECT_EQ(rows(a.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000 ORDER BY 1")),
              (QStringList{"4712", "4714"}));
}

// A run over many series: the bar shows the whole run (series done of series
// ticked, the steps of the one under way a fraction of one) and ends full;
// the closing box counts first (ticked, done, refused, left at the user's
// answer), lists the ids after them, shortened, and says that the series'
// analysis values stayed behind, and why.
TEST_F(ExchangeRunsTest, TheBarShowsTheWholeRunAndTheClosingBoxCountsFirst)
{
    Site a(7, QStringLiteral("[KELPO]\r\nAnalytic=false\r\n"));
    xtest::seedMasters(a.db);
    constexpr int kFirst = 5001, kLast = 5104;
    // Three whole series with analysis values; headers alone for the rest.
    for (int mid = kFirst; mid < kFirst + 3; ++mid)
        xtest::seedSeries(a.db, mid);
    xtest::exec(a.db, {QStringLiteral(
                          "EXECUTE BLOCK AS DECLARE m INTEGER = %1; BEGIN WHILE (m <= %2) DO BEGIN "
                          "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                          "ST_0005_INPUTDATE, ST_0006_MEASURESTRATEGY) VALUES (:m, 7, %3, DATE '2024-03-01', 2); "
                          "m = m + 1; END END")
                          .arg(kFirst + 3)
                          .arg(kLast)
                          .arg(7 * kelpo::KelpoAdmin::kUserIdsPerInstitute + 1)});
    // The file holds the last series already, and another institute's under the number before it.
    Site::copy(a.templateFile(), a.exchangeFile());
    xtest::seedHeader(a.exchangeFile(), kLast, 7, QVariant());
    xtest::seedHeader(a.exchangeFile(), kLast - 1, 8, QVariant());
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());

    struct Shown {
        int value, maximum;
        QString label;
    };
    QList<Shown> shown;
    QObject::connect(f.pb, &QProgressBar::valueChanged, &f, [&](int v) {
        // The run's own: its dialog is up.
        if (const auto* dlg = f.findChild<QProgressDialog*>(QStringLiteral("progress")))
            shown << Shown{v, f.pb->maximum(), dlg->labelText()};
    });
    msgs.clear();
    // The list shows the highest number first: the replace question (No), then the refusal.
    msgs.queueAnswer(1);
    QStringList all;
    for (int mid = kLast; mid >= kFirst; --mid)
        all << QString::number(mid);
    run(f.ASG_Server, all, f.BBtn_Senden);

    constexpr int kTicked = kLast - kFirst + 1;
    constexpr int kSteps = 20;
    ASSERT_GE(shown.size(), 2);
    static const QRegularExpression series(QStringLiteral("^Series (\\d+) of (\\d+): "));
    int before = 0;
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.label.toStdString() + " at " + std::to_string(s.value));
        EXPECT_EQ(s.maximum, kTicked * kSteps);
        EXPECT_GE(s.value, before);
        before = s.value;
        const QRegularExpressionMatch m = series.match(s.label);
        if (m.hasMatch() && s.value != s.maximum) {
            EXPECT_EQ(m.captured(2).toInt(), kTicked);
            const int k = m.captured(1).toInt();
            EXPECT_GE(s.value, (k - 1) * kSteps);
            EXPECT_LE(s.value, k * kSteps);
        }
    }
    EXPECT_EQ(f.pb->value(), f.pb->maximum());
    EXPECT_EQ(f.pb->maximum(), kTicked * kSteps);

    ASSERT_EQ(msgs.shown.size(), 3) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(msgs.shown[0].text.startsWith(message(90).arg(kLast)));
    EXPECT_EQ(msgs.shown[1].text, message(94).arg(QString::number(kLast - 1), QStringLiteral("8 (I8)"),
                                                  QStringLiteral("7 (I7)")));
    const QStringList done = all.mid(2);
    EXPECT_EQ(msgs.shown[2].text,
              xtest::runCounts(kTicked, kTicked - 2, 1, 1) + QLatin1Char('\r') +
                  message(213).arg(3).arg(a.home() + QStringLiteral("/kelpo.ini")) + QLatin1Char('\r') +
                  message(140) + QLatin1Char('\r') + done.mid(0, 60).join(QStringLiteral(", ")) + QLatin1Char(' ') +
                  message(212).arg(kTicked - 2 - 60) + QLatin1Char('\r') + a.exchangeFile());
    EXPECT_EQ(xtest::one(a.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM ST_0000")), QString::number(kTicked));
    EXPECT_EQ(xtest::one(a.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM ST_9000")), QStringLiteral("0"));

    // An import that leaves the file's analysis values behind says so too.
    const QString first = QString::number(kFirst);
    xtest::exec(a.exchangeFile(), {QStringLiteral("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, "
                                                  "ST_9032_VALUE) VALUES (%1, 1, 1, 0.5)").arg(kFirst)});
    stop();
    TClientForm& g = start(a);
    msgs.clear();
    run(g.ASG_Quelle, {first}, g.BBtn_Holen);
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(msgs.shown[1].text, xtest::runCounts(1, 1) + QLatin1Char('\r') +
                                      message(213).arg(1).arg(a.home() + QStringLiteral("/kelpo.ini")) +
                                      QLatin1Char('\r') + message(95) + QLatin1Char('\r') + first +
                                      QLatin1Char('\r') + a.db);
}

} // namespace
