// The timeline window on series the tests build: the Gantt bars and the
// check list, Select, the concentration bands and their statistics under
// zoom and legend clicks, the data grid, Calculate with a stand-in script
// runner, Export, and the protocol start.
#include "controls/TAlignStringGrid.h"
#include "core/ProgramFiles.h"
#include "core/UserData.h"
#include "core/Helpers.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"
#include "platform/Process.h"
#include "tests/support/QtPrinters.h"
#include "tests/timeseries/StoredReadings.h"
#include "tests/timeseries/TimelineSeries.h"
#include "timeseries/F_Timeline.h"
#include "timeseries/TimelineExport.h"
#include "timeseries/TimelineWidgets.h"

#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QStatusBar>
#include <QListWidget>
#include <QLogValueAxis>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace seriesdb;
using namespace timelineseries;
using storedreadings::every;
using storedreadings::storeImport;
using storedreadings::utc;

namespace {

constexpr int kMid = 24001101;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeScript(const QString& path, const QString& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

template <class F>
bool waitUntil(F done, int ms = 60000)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QTest::qWait(20);
    }
    return done();
}

class TimelineWindowTest : public SeriesDbTest {
protected:
    void SetUp() override
    {
        SeriesDbTest::SetUp();
        oldHome = qgetenv("KELPO_HOME");
        // A program folder with a blank in its name.
        home = dir.path() + QStringLiteral("/kelpo home");
        QDir().mkpath(home);
        qputenv("KELPO_HOME", home.toUtf8());
        loginname = QStringLiteral("tester");
        // Logged in at the series' institute, with the rights the commands need.
        session.userApplications = {QStringLiteral("Measurement"), QStringLiteral("Protocol")};
        session.userInstitute = 1;
        Session = &session;
        // The statistics follow the language's decimal separator.
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        w.reset();
        testsupport::unguardProgramWrites();
        Session = nullptr;
        qputenv("KELPO_HOME", oldHome);
        SeriesDbTest::TearDown();
    }

    TF_Timeline& show(const QString& open = QString::number(kMid))
    {
        // As in the program: no write of a series' rows without its claim.
        testsupport::guardProgramWrites();
        w = std::make_unique<TF_Timeline>();
        w->entrySeries = [open] { return open; };
        w->show();
        return *w;
    }

    std::vector<std::pair<int, QString>> bars() const
    {
        std::vector<std::pair<int, QString>> out;
        for (const kelpo::TGanttBar& b : w->Chart1->Series1->bars())
            out.emplace_back(b.row, b.label);
        return out;
    }

    QStringList checkList() const
    {
        QStringList out;
        for (int i = 0; i < w->ChkLB_ActivityRelation->count(); ++i)
            out << w->ChkLB_ActivityRelation->item(i)->text();
        return out;
    }

    // Line r of the statistics grid (from 1 below its header row).
    QStringList measureRow(int r) const
    {
        QStringList out;
        for (int c = 0; c < w->advStr_Measure->columnCount(); ++c) {
            const QTableWidgetItem* i = w->advStr_Measure->item(r - 1, c);
            out << (i ? i->text() : QString());
        }
        return out;
    }
    int measureLines() const { return w->advStr_Measure->rowCount(); }

    // Two activities; the first with one sample point and one measure.
    void twoActivities()
    {
        header(kMid, "01.03.2024", "01.03.2024");
        activities(kMid, {{1, "01.03.2024 08:00", "01.03.2024 12:00"}, {2, "01.03.2024 13:00", "01.03.2024 15:00"}});
        samples(kMid, {1});
        points(kMid, {{1, 1, 1, "01.03.2024 08:30", "01.03.2024 11:30", "01.03.2024 08:00", "01.03.2024 12:00"}});
        measure(kMid, 1, 1, 1, "01.03.2024 09:00", "01.03.2024 10:00", "01.03.2024 08:00", "01.03.2024 12:00");
    }

    // One activity with two sample links of 3 and 2 readings (one without value).
    void twoSmallLinks()
    {
        header(kMid, "01.03.2024", "01.03.2024");
        activities(kMid, {{1, "01.03.2024 08:00", "01.03.2024 12:00"}});
        samples(kMid, {1, 2});
        points(kMid, {{1, 4, 1, "01.03.2024 08:00", "01.03.2024 08:02", "01.03.2024 08:00", "01.03.2024 08:02"},
                      {2, 5, 1, "01.03.2024 09:00", "01.03.2024 09:01", "01.03.2024 09:00", "01.03.2024 09:01"}});
        storeImport(kMid, 1, 1, every(utc(2024, 3, 1, 8, 0), utc(2024, 3, 1, 8, 2), 60, [](int i) {
                        return std::optional<double>(1000.0 * (i + 1));
                    }));
        storeImport(kMid, 2, 2, every(utc(2024, 3, 1, 9, 0), utc(2024, 3, 1, 9, 1), 60, [](int i) {
                        return i == 0 ? std::optional<double>(5) : std::optional<double>();
                    }));
    }

    QByteArray oldHome;
    QTemporaryDir dir;
    QString home;
    TKelpoSession session;
    std::unique_ptr<TF_Timeline> w;
};

TEST_F(TimelineWindowTest, ShowsTheWindowOfItsOwn)
{
    // The entry window's language and texts stay as they are.
    sprache_aktuell = 2;
    sprache_geladen = 2;
    TListeUebersetzungen entryText;
    entryText.text = QStringLiteral("Entry caption");
    const TResultarray entryForm{entryText};
    liste_uebersetzungen_formular = entryForm;
    liste_uebersetzungen_80000 = entryForm;
    liste_uebersetzungen_90000 = entryForm;
    show(QString());
    EXPECT_EQ(sprache_aktuell, 2);
    EXPECT_EQ(sprache_geladen, 2);
    for (const TResultarray* list :
         {&liste_uebersetzungen_formular, &liste_uebersetzungen_80000, &liste_uebersetzungen_90000}) {
        ASSERT_EQ(list->size(), 1);
        EXPECT_EQ(list->at(0).text, "Entry caption");
    }

    EXPECT_EQ(w->windowTitle(), "Timeline");
    // The design size, scaled to the screen.
    const QSize screen = w->screen()->size();
    const int percent = kelpo::scalePercent(screen.width(), screen.height(), 755, screen.width() <= 1300 ? 1024 : 1366);
    EXPECT_NEAR(w->width(), 1024 * percent / 100, 2);
    EXPECT_NEAR(w->height(), 695 * percent / 100, 2);
    EXPECT_EQ(w->L_G_0000->text(), "List of measurement series");
    QTest::mouseClick(w->Btn_Close, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    w->show();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// After an import of another site's series the main database knows only its
// own institute's name: the list names the other by its id.
TEST_F(TimelineWindowTest, AnotherSitesSeriesNamesItsInstituteByItsId)
{
    header(kMid, "", "");
    header(kMid + 1, "", "");
    seriesdb::exec("UPDATE ST_0000 SET ST_0002_INSTITUTEID = 8 WHERE ST_0001_MEASUREID = ?", {kMid + 1});
    show(QString());
    EXPECT_EQ(w->ASG_0000->Cells(0, 2), QString::number(kMid + 1));
    EXPECT_EQ(w->ASG_0000->Cells(2, 2), "Institute id 8");
    EXPECT_FALSE(w->ASG_0000->Cells(2, 1).isEmpty());
    EXPECT_NE(w->ASG_0000->Cells(2, 1), "Institute id 1");
    EXPECT_EQ(w->PageControl1->tabText(0), "Activity relations");
}

TEST_F(TimelineWindowTest, BarsAndCheckListOfTwoActivities)
{
    twoActivities();
    header(kMid + 1, "", "");
    show();
    // The series list: newest series first, headers from the texts.
    EXPECT_EQ(w->ASG_0000->Cells(0, 1), QString::number(kMid + 1));
    EXPECT_EQ(w->ASG_0000->Cells(0, 2), QString::number(kMid));
    EXPECT_EQ(w->ASG_0000->Row(), 2) << "the list highlights the series drawn";
    EXPECT_EQ(w->ASG_0000->Rows(0),
              QStringList({"Measurement series", "Study", "Institute", "OECD stage 1", "Input date"}));
    const std::vector<std::pair<int, QString>> expected{{1, "[2] Activities "},
                                                        {2, "[1.1] Sample points "},
                                                        {3, "[1.1] Risk management measures "},
                                                        {4, "[1] Activities "}};
    EXPECT_EQ(bars(), expected);
    EXPECT_EQ(checkList(), QStringList({"1: [1] Activities (01.03 08:00-01.03 12:00)",
                                        "2: [1.1] Risk management measures (01.03 09:00-01.03 10:00)",
                                        "3: [1.1] Sample points (01.03 08:30-01.03 11:30)",
                                        "4: [2] Activities (01.03 13:00-01.03 15:00)"}));
    // The axis spans the bars with 5 % to spare on each side.
    const auto [lo, hi] = w->Chart1->range();
    EXPECT_EQ(kelpo::wallClockOf(lo), utc(2024, 3, 1, 7, 39));
    EXPECT_EQ(kelpo::wallClockOf(hi), utc(2024, 3, 1, 15, 21));
    // A sample point without readings: no line, no statistics, drawn red.
    EXPECT_EQ(w->Chart2->lineCount(), 0);
    EXPECT_TRUE(w->RG_Series->Items().isEmpty());
    EXPECT_EQ(measureLines(), 1);
    EXPECT_EQ(measureRow(1), QStringList(8, QString()));
    EXPECT_EQ(w->ChkLB_ActivityRelation->item(2)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(w->ChkLB_ActivityRelation->item(1)->foreground().style(), Qt::NoBrush);

    // An unchecked bar leaves its row empty; the others keep theirs.
    w->ChkLB_ActivityRelation->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(bars().size(), 4u) << "the chart follows at the next Select only";
    QTest::mouseClick(w->Btn_Select, Qt::LeftButton);
    EXPECT_EQ(bars(), (std::vector<std::pair<int, QString>>{expected[0], expected[1], expected[3]}));
    w->CB_All->setChecked(false);
    w->CB_AllClick();
    w->Btn_SelectClick();
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(w->ChkLB_ActivityRelation->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(TimelineWindowTest, LinesTakeBandsAndTheirStatisticsFollowZoomAndLegend)
{
    header(kMid, "01.03.2024", "01.03.2024");
    activities(kMid, {{1, "01.03.2024 08:00", "01.03.2024 12:00"}});
    samples(kMid, {1, 2, 3, 4});
    for (int s = 1; s <= 4; ++s)
        points(kMid, {{s, s, 1, "01.03.2024 08:00", "01.03.2024 12:00", "01.03.2024 08:00", "01.03.2024 12:00"}});
    for (int s = 1; s <= 3; ++s)
        storeImport(kMid, s, s, every(utc(2024, 3, 1, 8, 0), utc(2024, 3, 1, 12, 0), 60, [s](int i) {
                        // Line 2 has a reading without value at 08:05.
                        return s == 2 && i == 5 ? std::optional<double>() : std::optional<double>(s * 10 + i);
                    }));
    show();
    ASSERT_EQ(w->Chart2->lineCount(), 3);
    EXPECT_EQ(w->anzahlbottomaxis, 3);
    EXPECT_EQ(w->RG_Series->Items(), QStringList({"[1.1] Sample points ", "[2.1] Sample points ",
                                                  "[3.1] Sample points "}));
    EXPECT_EQ(w->RG_Series->Columns(), 3);
    // The check list from the top: the activity, then points 4, 3, 2, 1.
    EXPECT_EQ(w->ChkLB_ActivityRelation->item(1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(w->ChkLB_ActivityRelation->item(2)->foreground().color(), QColor(0, 128, 0));

    // Three bands of a third each, line 0 on top, each with a logarithmic value axis.
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    QTest::qWait(50);
    const QRect b0 = w->Chart2->bandGeometry(0), b1 = w->Chart2->bandGeometry(1), b2 = w->Chart2->bandGeometry(2);
    EXPECT_LT(b0.top(), b1.top());
    EXPECT_LT(b1.top(), b2.top());
    EXPECT_NEAR(b0.height(), b1.height(), 2);
    EXPECT_NEAR(b1.height(), b2.height(), 2);
    EXPECT_GT(b0.height() * 3, w->Chart2->height() * 3 / 4);
    for (QChartView* v : w->Chart2->findChildren<QChartView*>()) {
        ASSERT_EQ(v->chart()->axes(Qt::Vertical).size(), 1);
        EXPECT_TRUE(qobject_cast<QLogValueAxis*>(v->chart()->axes(Qt::Vertical).first()));
    }

    // Statistics of the full windows; the empty reading counts for the times only.
    EXPECT_EQ(w->advStr_Measure->horizontalHeaderItem(4)->text(), "5% Percentile");
    EXPECT_EQ(measureRow(1), QStringList({"[1.1] Sample points ", "01.03.2024 08:00:00", "01.03.2024 12:00:00",
                                          "130.000", "22.000", "238.000", "130.000", "69.715"}));
    EXPECT_EQ(measureRow(2).mid(0, 4), QStringList({"[2.1] Sample points ", "01.03.2024 08:00:00",
                                                    "01.03.2024 12:00:00", "140.479"}));

    // Dragging a rectangle over the first half zooms every line into it.
    const QRectF plot = w->Chart2->plotArea(0);
    QWidget* viewport = w->Chart2->findChild<QChartView*>("Band0")->viewport();
    const QPoint from = viewport->mapFrom(w->Chart2, QPoint(int(plot.left()), int(plot.top()) + 10));
    const QPoint to = viewport->mapFrom(w->Chart2, QPoint(int(plot.center().x()), int(plot.top()) + 40));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    for (int p = 0; p < 3; ++p) {
        const auto [lo, hi] = w->Chart2->range(p);
        EXPECT_NEAR(lo, kelpo::chartSeconds(utc(2024, 3, 1, 8, 0)), 60) << p;
        EXPECT_NEAR(hi, kelpo::chartSeconds(utc(2024, 3, 1, 10, 0)), 60) << p;
    }
    ASSERT_EQ(measureLines(), 3);
    // Exactly the first half: the statistics of the first two hours.
    w->Chart2->undoZoom();
    w->Chart2->zoomByPixels(plot.left(), plot.center().x());
    ASSERT_EQ(measureLines(), 3);
    EXPECT_EQ(measureRow(1), QStringList({"[1.1] Sample points ", "01.03.2024 08:00:00", "01.03.2024 10:00:00",
                                          "70.000", "16.000", "124.000", "70.000", "35.074"}));
    EXPECT_EQ(measureRow(3).mid(1, 3), QStringList({"01.03.2024 08:00:00", "01.03.2024 10:00:00", "90.000"}));

    // A legend click switches line 1 off and gives the full windows again.
    QTest::mouseClick(w->Chart2->legendBox(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(w->Chart2->lineVisible(1));
    ASSERT_EQ(measureLines(), 2);
    EXPECT_EQ(measureRow(1).mid(0, 4), QStringList({"[1.1] Sample points ", "01.03.2024 08:00:00",
                                                    "01.03.2024 12:00:00", "130.000"}));
    EXPECT_EQ(measureRow(2)[0], "[3.1] Sample points ");

    // Unzoom: every axis back to its line.
    w->Chart2->zoomByPixels(plot.left(), plot.center().x());
    QTest::mouseClick(w->B_Unzoom, Qt::LeftButton);
    EXPECT_EQ(kelpo::wallClockOf(w->Chart2->range(0).second), utc(2024, 3, 1, 12, 0));
    EXPECT_EQ(measureRow(1)[2], "01.03.2024 12:00:00");

    // The data grid shows the readings of the chosen line once its tab is shown.
    const QAbstractItemModel* m = w->AdvStr_Data->model();
    EXPECT_EQ(m->rowCount(), 0);
    w->PageControl1->setCurrentWidget(w->TabSheet3);
    QApplication::processEvents();
    ASSERT_EQ(m->rowCount(), 241);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Particle Concentration");
    EXPECT_EQ((QStringList{m->index(0, 0).data().toString(), m->index(0, 1).data().toString(),
                           m->index(0, 2).data().toString(), m->index(0, 3).data().toString()}),
              QStringList({"01.03.2024 08:00:00", "0", "1", "10.000"}));
    EXPECT_GE(w->AdvStr_Data->columnWidth(0), static_cast<QAbstractItemView*>(w->AdvStr_Data)->sizeHintForColumn(0)) << "the time is not cut";
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Channel");
    EXPECT_EQ(m->index(0, 4).data().toString(), "Number concentration");
    // On its mark: a shown button takes clicks on its mark and text only.
    QTest::mouseClick(w->RG_Series->button(1), Qt::LeftButton, {}, QPoint(6, w->RG_Series->button(1)->height() / 2));
    EXPECT_EQ(m->index(5, 3).data().toString(), "");
    EXPECT_EQ(m->index(6, 3).data().toString(), "26.000");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// Select reads link after link behind a progress; Cancel keeps the lines
// read so far, and the status line says what was drawn.
TEST_F(TimelineWindowTest, SelectShowsProgressAndCanBeCancelled)
{
    twoSmallLinks();
    show();
    ASSERT_EQ(w->Chart2->lineCount(), 2);
    EXPECT_EQ(w->statusBar()->currentMessage(), "Select: 2 sample link(s) with 5 readings drawn.");

    QStringList labels;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = w->findChild<QProgressDialog*>("PD_select");
        if (!d)
            return;
        if (labels.isEmpty() || labels.back() != d->labelText())
            labels << d->labelText();
        if (d->labelText().contains("sample link 2 of 2"))
            d->cancel();
    });
    watch.start(0);
    QTest::mouseClick(w->Btn_Select, Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(labels, (QStringList{"Reading sample link 1 of 2: [1.1] Sample points",
                                   "Reading sample link 2 of 2: [2.1] Sample points"}));
    EXPECT_EQ(w->Chart2->lineCount(), 1);
    EXPECT_EQ(measureLines(), 1);
    EXPECT_EQ(w->statusBar()->currentMessage(), "Select cancelled: 1 sample link(s) with 3 readings drawn.");
    EXPECT_EQ(w->findChild<QProgressDialog*>("PD_select"), nullptr);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// A ticked link that draws nothing although readings are stored says why:
// its window (here one that ends before it starts, a night shift stored
// with the start's date) and where the sample's readings lie.
TEST_F(TimelineWindowTest, ALinkThatDrawsNothingSaysWhy)
{
    header(kMid, "09.04.2026", "10.04.2026");
    activities(kMid, {{1, "09.04.2026 22:00", "09.04.2026 06:00"}});
    samples(kMid, {1});
    points(kMid, {{1, 1, 1, "09.04.2026 22:00", "10.04.2026 06:00", "09.04.2026 22:00", "09.04.2026 06:00"}});
    storeImport(kMid, 1, 1, every(utc(2026, 4, 9, 22, 0), utc(2026, 4, 9, 22, 3), 60, [](int i) {
                    return std::optional<double>(i);
                }));
    show();
    EXPECT_EQ(w->Chart2->lineCount(), 0);
    const QString why = "[1.1] Sample points: nothing drawn: the link's window 09.04.2026 22:00:00 to 09.04.2026 "
                        "06:00:00 ends before it starts; the sample's 4 readings lie from 09.04.2026 22:00:00 to "
                        "09.04.2026 22:03:00.";
    EXPECT_EQ(w->statusBar()->currentMessage(), "Select: 0 sample link(s) with 0 readings drawn. " + why);
    QStringList tips;
    for (int i = 0; i < w->ChkLB_ActivityRelation->count(); ++i)
        if (!w->ChkLB_ActivityRelation->item(i)->toolTip().isEmpty())
            tips << w->ChkLB_ActivityRelation->item(i)->toolTip();
    EXPECT_EQ(tips, QStringList{why});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(TimelineWindowTest, CalculateStoresTheLinksReadingsAndRunsTheScript)
{
    twoSmallLinks();
    for (int rid = 0; rid < 5; ++rid)
        exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (?, 1, ?)", {kMid, rid});
    const QString log = home + QStringLiteral("/runner.log");
    const QString runner = home + QStringLiteral("/fake R/runner");
    QDir().mkpath(home + QStringLiteral("/fake R"));
    // Records its arguments, one per line, and how many handles of the
    // database file the test process holds meanwhile.
    // It says when it runs and waits for the test's word, so that the second
    // click lands while it runs however slow the machine is.
    const QString started = home + QStringLiteral("/runner.started");
    const QString go = home + QStringLiteral("/runner.go");
    writeScript(runner, QStringLiteral("touch '%3'\n"
                                       "n=0; while [ ! -e '%4' ] && [ $n -lt 6000 ]; do sleep 0.05; n=$((n+1)); done\n"
                                       "for a in \"$@\"; do echo \"$a\"; done > '%1'\n"
                                       "echo \"fdb=$(ls -l /proc/%2/fd | grep -c 'kelpo.fdb')\" >> '%1'\n"
                                       "exit ${RUNNER_EXIT:-0}")
                            .arg(log)
                            .arg(QCoreApplication::applicationPid())
                            .arg(started, go));
    QFile ini(home + QStringLiteral("/kelpo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[KELPO]\nSystemVersion=32-bit\nRScript=" + runner + "\n").toUtf8());
    ini.close();

    show();
    ASSERT_EQ(w->Chart2->lineCount(), 2);
    // While the script runs the window stays live, without its database commands.
    bool disabled = false;
    bool clicked = false;
    QTimer whileRunning;
    QObject::connect(&whileRunning, &QTimer::timeout, w.get(), [&] {
        if (clicked || !QFile::exists(started))
            return;
        clicked = true;
        disabled = !w->Btn_Select->isEnabled() && !w->bbtn_calculate->isEnabled() && !w->ASG_0000->isEnabled();
        w->bbtn_calculateClick();
        QFile(go).open(QIODevice::WriteOnly);
    });
    whileRunning.start(20);
    QTest::mouseClick(w->bbtn_calculate, Qt::LeftButton);
    whileRunning.stop();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(disabled);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "Rscript.exe - application is already running");
    msgs.clear();
    EXPECT_EQ(readFile(log), ("--vanilla\n" + home + "/Script/auslese.R\n130020001\n2\nfdb=0\n").toUtf8());
    EXPECT_TRUE(NDM->connected());
    EXPECT_EQ(rows("SELECT ST_15002_EVALUATION, ST_15003_RID, ST_15005_AID_LINK_RID, ST_15006_AID, ST_15010_TIME, "
                   "ST_15050_VALUE FROM ST_15000 WHERE ST_15001_MID = 24001101 ORDER BY ST_15003_RID"),
              QStringList({"6|0|4|1|01.03.2024 08:00:00|1000", "6|1|4|1|01.03.2024 08:01:00|2000",
                           "6|2|4|1|01.03.2024 08:02:00|3000", "6|3|5|1|01.03.2024 09:00:00|5",
                           "6|4|5|1|01.03.2024 09:01:00|<null>"}));
    EXPECT_TRUE(w->Btn_Select->isEnabled());

    // A runner that fails is reported with its exit code.
    qputenv("RUNNER_EXIT", "3");
    w->bbtn_calculateClick();
    qunsetenv("RUNNER_EXIT");
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
    EXPECT_TRUE(msgs.lastText().endsWith("ended with exit code 3.")) << msgs.lastText().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_15000 WHERE ST_15002_EVALUATION = 6"), 5);

    // Cancelled while the readings are copied: nothing stored, no script.
    ASSERT_TRUE(QFile::remove(log));
    exec("DELETE FROM ST_15000 WHERE ST_15003_RID = 4");
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* d = w->findChild<QProgressDialog*>("PD_calculate"))
            d->cancel();
    });
    cancel.start(0);
    msgs.clear();
    w->bbtn_calculateClick();
    cancel.stop();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_15000 WHERE ST_15001_MID = 24001101"), 4);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(w->statusBar()->currentMessage(), "Calculate cancelled: nothing was stored and the R script did not run.");
}

// While the script runs with the database closed, the whole program waits
// behind an application-modal progress that says so; no window takes input
// until the connection is back, so a save the user starts meanwhile is not
// lost but waits for the connection.
TEST_F(TimelineWindowTest, TheProgramWaitsForTheScriptAndGetsItsConnectionBackFirst)
{
    twoSmallLinks();
    const QString runner = home + QStringLiteral("/runner");
    writeScript(runner, QStringLiteral("sleep 1"));
    QFile ini(home + QStringLiteral("/kelpo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[KELPO]\nRScript=" + runner + "\n").toUtf8());
    ini.close();

    // The entry window's part here: an edit and its Save, which stores
    // through the shared connection.
    QWidget entry;
    entry.setWindowTitle(QStringLiteral("entry"));
    auto* edit = new QLineEdit(&entry);
    auto* save = new QPushButton(QStringLiteral("Save"), &entry);
    save->move(0, 40);
    save->resize(100, 30);
    QStringList saveErrors;
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&] {
        ++saves;
        try {
            exec("UPDATE ST_0000 SET ST_0010_INTERN_CODE = ? WHERE ST_0001_MEASUREID = ?", {edit->text(), kMid});
        } catch (const fb::Error& e) {
            saveErrors << e.message();
        }
    });
    entry.resize(200, 100);
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry));
    edit->setText(QStringLiteral("typed before the run"));

    show();
    ASSERT_EQ(w->Chart2->lineCount(), 2);
    bool running = false;
    bool inputWithoutConnection = false;
    bool sawWait = false;
    QString waitText;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!running)
            return;
        auto* modal = QApplication::activeModalWidget();
        if (!modal && !NDM->connected())
            inputWithoutConnection = true;
        if (modal && modal->objectName() == "PD_runner" && !NDM->connected() && !sawWait) {
            sawWait = true;
            EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
            waitText = qobject_cast<QProgressDialog*>(modal)->labelText();
            // A click on Save in the entry window goes nowhere meanwhile.
            QTest::mouseClick(entry.windowHandle(), Qt::LeftButton, {}, save->geometry().center());
        }
    });
    watch.start(10);
    running = true;
    w->bbtn_calculateClick();
    running = false;
    EXPECT_TRUE(sawWait);
    EXPECT_TRUE(waitText.contains("database")) << waitText.toStdString();
    EXPECT_TRUE(waitText.contains(runner)) << waitText.toStdString();
    EXPECT_FALSE(inputWithoutConnection);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(NDM->connected());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_TRUE(w->statusBar()->currentMessage().startsWith("Calculate: evaluation 1 with 5 readings stored"))
        << w->statusBar()->currentMessage().toStdString();

    // Afterwards the same click saves what was typed.
    QTest::mouseClick(entry.windowHandle(), Qt::LeftButton, {}, save->geometry().center());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(saveErrors.isEmpty()) << saveErrors.join(' ').toStdString();
    EXPECT_EQ(rows("SELECT ST_0010_INTERN_CODE FROM ST_0000 WHERE ST_0001_MEASUREID = 24001101"),
              QStringList{"typed before the run"});
}

TEST_F(TimelineWindowTest, ExportWritesThePictureAndTheValueList)
{
    twoSmallLinks();
    QLocale::setDefault(QLocale(QLocale::German));
    show();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    QTest::mouseClick(w->B_Export, Qt::LeftButton);
    const QString folder = home + QStringLiteral("/export/24001101/");
    // The end says what was written where.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
    for (const QString& part : {QStringLiteral("export/24001101/"), folder,
                                QStringLiteral("[1_1] Sample points _01032024 080000_01032024 080200.jpeg"),
                                QStringLiteral("Value_list_01032024 080000_01032024 080200.CSV")})
        EXPECT_TRUE(msgs.lastText().contains(part)) << msgs.lastText().toStdString();
    msgs.clear();
    QImageReader picture(folder + "[1_1] Sample points _01032024 080000_01032024 080200.jpeg");
    EXPECT_EQ(picture.format(), "jpeg");
    EXPECT_EQ(picture.size(), QSize(1024, 850));
    EXPECT_EQ(readFile(folder + "Value_list_01032024 080000_01032024 080200.CSV"),
              QByteArray("Sample Link;Start;Stop;Arithmetic Mean;5% Percentile;95% Percentile;Median;"
                         "Standard Deviation\r\n"
                         "[1.1] Sample points ;01.03.2024 08:00:00;01.03.2024 08:02:00;2000,000;1100,000;2900,000;"
                         "2000,000;1000,000\r\n"
                         "[2.1] Sample points ;01.03.2024 09:00:00;01.03.2024 09:01:00;5,000;5,000;5,000;5,000;\r\n"));
    // The grid shows the same texts.
    EXPECT_EQ(measureRow(1).mid(3), QStringList({"2000,000", "1100,000", "2900,000", "2000,000", "1000,000"}));

    // A folder that cannot be made is named in the error box.
    QDir(home + "/export").removeRecursively();
    QFile blocker(home + "/export");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->B_ExportClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(home + "/export/24001101")) << msgs.lastText().toStdString();
    QFile::remove(home + "/export");

    // Cancelled while the chart is drawn, nothing is written.
    QTimer::singleShot(0, w.get(), [&] {
        if (auto* d = w->findChild<QProgressDialog*>("PD_export"))
            d->cancel();
    });
    msgs.clear();
    w->B_ExportClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(w->statusBar()->currentMessage(), "Export cancelled: nothing was written.");

    TWerte first;
    first.Sample_Link = "[1.2] X ";
    first.Start = "01.03.2014 09:15:00";
    first.Stop = "01.03.2014 11:40:00";
    EXPECT_EQ(kelpo::chartFileName(first), "[1_2] X _01032014 091500_01032014 114000.jpeg");
    EXPECT_EQ(kelpo::valueListFileName(first, true), "Werteliste_01032014 091500_01032014 114000.CSV");
    EXPECT_EQ(kelpo::valueListFileName(first, false), "Value_list_01032014 091500_01032014 114000.CSV");
    EXPECT_EQ(kelpo::exportLabel("[1.2] a/b\\c\t"), "[1_2] a_b_c_");
    EXPECT_EQ(kelpo::toWindows1252(QStringLiteral("€ä³x") + QChar(0x4E00)), QByteArray("\x80\xE4\xB3x?"));
}

// Viewing is open to all; the protocol program starts only for a user with
// the role "Protocol", and it gets the administrator password, since it
// attaches to the database itself.
TEST_F(TimelineWindowTest, ADoubleClickStartsTheProtocolOnlyWithTheRoleProtocol)
{
    twoActivities();
    const QString log = home + QStringLiteral("/proto.log");
    writeScript(home + "/" + kelpo::ProgramFiles::kProto,
                QStringLiteral("echo \"$1 $2 secret=$KELPO_ADMIN_PASSWORD\" >> '%1'").arg(log));
    show(QString());
    session.userApplications = {QStringLiteral("Data Export"), QStringLiteral("Measurement")};
    w->ASG_0000->setRow(1);
    w->ASG_0000DblClick();
    EXPECT_EQ(w->messserienr, QString::number(kMid));
    EXPECT_EQ(w->liste_Gant.size(), 4u);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "Starting the protocol program needs the role \"Protocol\", which user tester does "
                               "not hold.");
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(log));

    session.userApplications = {QStringLiteral("Protocol")};
    const QByteArray old = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", "s3cret-probe");
    msgs.clear();
    w->ASG_0000DblClick();
    qputenv("KELPO_ADMIN_PASSWORD", old);
    if (old.isNull())
        qunsetenv("KELPO_ADMIN_PASSWORD");
    ASSERT_TRUE(waitUntil([&] { return readFile(log).endsWith('\n'); })) << msgs.lastText().toStdString();
    EXPECT_EQ(readFile(log), "1 tester secret=s3cret-probe\n");
    ASSERT_TRUE(waitUntil([&] { return !kelpo::isProgramRunning(kelpo::ProgramFiles::kProto, home); }));
}

TEST_F(TimelineWindowTest, ADoubleClickLoadsTheSeriesAndStartsTheProtocol)
{
    twoActivities();
    header(kMid + 1, "", "");
    const QString log = home + QStringLiteral("/proto.log");
    writeScript(home + "/" + kelpo::ProgramFiles::kProto,
                QStringLiteral("{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo \" cwd=$(pwd)\"; } >> '%1'").arg(log));
    show(QString());
    EXPECT_TRUE(w->liste_Gant.empty());
    // Programs of these names run by other tests of this user do not count:
    // they are not copies of this program folder.
    w->ASG_0000->setRow(2);
    w->ASG_0000DblClick();
    EXPECT_EQ(w->messserienr, QString::number(kMid));
    EXPECT_EQ(w->liste_Gant.size(), 4u);
    ASSERT_TRUE(waitUntil([&] { return readFile(log).endsWith('\n'); }, 60000)) << msgs.lastText().toStdString();
    EXPECT_EQ(readFile(log), "[1][tester][24001101][Close] cwd=" + QDir(home).canonicalPath().toUtf8() + "\n");
    ASSERT_TRUE(waitUntil([&] { return !kelpo::isProgramRunning(kelpo::ProgramFiles::kProto, home); }));

    // While a protocol program runs the series is loaded all the same, and
    // nothing further is started.
    QTemporaryDir holderDir;
    const QString hold = holderDir.path() + "/hold";
    QFile(hold).open(QIODevice::WriteOnly);
    // A copy of this program folder: the holder takes the stand-in's place.
    const QString proto = home + "/" + kelpo::ProgramFiles::kProto;
    writeScript(proto, QStringLiteral("while [ -e '%1' ]; do sleep 0.05; done").arg(hold));
    QProcess holder;
    holder.start(proto, {});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return kelpo::isProgramRunning(kelpo::ProgramFiles::kProto, home); }));
    w->ASG_0000->setRow(1);
    w->ASG_0000DblClick();
    EXPECT_EQ(w->messserienr, QString::number(kMid + 1));
    EXPECT_TRUE(w->liste_Gant.empty());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "Kelpo-Protocol - application is already running\r(program folder " + home + ")");
    QTest::qWait(200);
    EXPECT_EQ(readFile(log).count('\n'), 1);
    QFile::remove(hold);
    holder.waitForFinished(3000);
}

} // namespace
