// The entry window shell against a demo database: creation with and without
// the database information row, the program-date rule, the placement of the
// movable panels by screen width, the save entry points of the keys, the
// button and the close question, the wheel over combo boxes, the field help
// and the navigation tree of a new series.
#include "entry/F_Startseite.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/DockPanels.h"
#include "platform/Abort.h"
#include "platform/DesktopServices.h"
#include "platform/PdfViewer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// What the pages were asked, and how they answer.
struct SpyLog {
    QStringList calls;
    TF_start::TabSave result = TF_start::TabSave::Nothing;
    bool refuseRow = false;
};

// A page that records the steps the window calls on it and answers the save
// with the log's result; every other step is the page's own.
template <class Base>
class SpyPage : public Base {
public:
    SpyPage(const kelpo::EntryPageSpec& spec, TSeriesState& series, kelpo::EntryServices& services, SpyLog& log)
        : Base(spec, series, services), log_(log)
    {
    }
    void commitShownRow(QObject*) override
    {
        log_.calls << QStringLiteral("ok");
        if (log_.refuseRow)
            throw kelpo::SilentAbort();
    }
    kelpo::TabSave save(QObject*) override
    {
        log_.calls << QStringLiteral("save");
        if (log_.result == kelpo::TabSave::Failed)
            kelpo::Messenger::instance().error(QStringLiteral("database-error: \r\rlost"));
        return log_.result;
    }
    void reload() override { log_.calls << QStringLiteral("reload"); }

private:
    SpyLog& log_;
};

class EntryWindowTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        // A program folder with a blank in its name; nobody signed on.
        ASSERT_NO_FATAL_FAILURE(prepareHome(QStringLiteral("kelpo home"), false));
        kelpo::setOpenDocumentHandler([this](const QString& p) {
            documents << p;
            return true;
        });
        kelpo::setOpenPdfHandler([this](const QString& p, const QString& d) {
            pdfs << p + QStringLiteral("#") + d;
            return true;
        });
    }
    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        kelpo::setOpenDocumentHandler({});
        kelpo::setOpenPdfHandler({});
        WindowFixture::TearDown();
    }

    // ZRI_PROG_DAT of every ZRINFO row, the row of an institute first.
    QList<QDate> progDates()
    {
        fb::Statement& st = NDM->IBSQL1;
        TNDM::begin(st, QStringLiteral("SELECT ZRI_PROG_DAT FROM ZRINFO ORDER BY ZRI_INSTITUTE NULLS LAST"));
        st.execute();
        QList<QDate> out;
        while (st.fetch())
            out << st.value(0).toDate();
        TNDM::finish(st);
        return out;
    }

    TF_start& create()
    {
        log = SpyLog();
        // As in the program: no write of a series' rows without its claim.
        testsupport::guardProgramWrites();
        window = std::make_unique<TF_start>(nullptr, [this](const kelpo::EntryPageSpec& spec, TSeriesState& series,
                                                            kelpo::EntryServices& services) -> kelpo::EntryPage* {
            if (spec.name == QLatin1String("TS_0000"))
                return new SpyPage<kelpo::SeriesPage>(spec, series, services, log);
            return new SpyPage<kelpo::EntryPage>(spec, series, services, log);
        });
        F_start = window.get();
        return *window;
    }

    // The start window has loaded the texts before the entry window shows.
    TF_start& createAndShow(int screenWidth = 1280)
    {
        TF_start& w = create();
        loadTexts();
        w.setScreenWidth(screenWidth);
        w.show();
        return w;
    }

    std::vector<kelpo::TreeNode*> shownNavigation() const { return window->Tree1->shownNodes(); }

    SpyLog log;
    QStringList documents;
    QStringList pdfs;
};

TEST_F(EntryWindowTest, CreationWithAndWithoutTheInformationRow)
{
    struct Case {
        const char* what;
        QStringList change;
        int institut;
        const char* version;
        const char* message;   // start of the one box shown, or none
    };
    const Case cases[] = {
        {"demo row", {}, 1, "1.0", nullptr},
        {"no row", {QStringLiteral("DELETE FROM ZRINFO")}, 9999, "", nullptr},
        {"unreadable", {QStringLiteral("DROP TABLE ZRINFO")}, 0, "", "Database Error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        changeDatabase(c.change);
        msgs.clear();

        TF_start& w = create();
        EXPECT_EQ(w.series.institut, c.institut);
        EXPECT_EQ(w.lbversion->text(), QString::fromLatin1(c.version));
        if (c.message) {
            ASSERT_EQ(msgs.shown.size(), 1);
            EXPECT_TRUE(msgs.shown[0].text.startsWith(QString::fromLatin1(c.message))) << msgs.shown[0].text.toStdString();
        } else {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        }
        EXPECT_TRUE(w.series.messserieNr.isEmpty());
        EXPECT_EQ(w.windowTitle(), "KELPO");
        EXPECT_EQ(w.PC_Eingabe->currentWidget(), w.TS_0000);
        EXPECT_TRUE(w.PC_Eingabe->tabBar()->isHidden());
        EXPECT_EQ(w.Sprache1->actions().size(), 1) << "the language list of the demo database";
        for (const void* p : {(const void*)w.series.measurement.get(), (const void*)w.series.treemaker.get(),
                              (const void*)w.series.activityRelation.get(), (const void*)w.series.worker.get(),
                              (const void*)w.series.worker_time.get(), (const void*)w.series.fileobjekt.get(),
                              (const void*)w.series.location.get(), (const void*)w.series.materials.get()})
            EXPECT_NE(p, nullptr);

        // The worker page is usable afterwards: the navigation reaches it
        // and the worker selector is there to be filled.
        TUebersetzer loader;
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        w.show();
        w.series.treemaker->addMeasurementChilds(*w.Tree1->model());
        w.series.treemaker->addPremiseChilds(*w.Tree1->model());
        kelpo::TreeNode* workers = w.series.treemaker->findNodebyTag(*w.Tree1->model(), 80025);
        ASSERT_NE(workers, nullptr);
        w.Tree1SelectShape(workers);
        EXPECT_EQ(w.PC_Eingabe->currentWidget(), w.TS_8000);
        EXPECT_EQ(w.P_aktuell->text(), "   Workers");
        w.series.codeliste_5808 << QStringLiteral("-1");
        EXPECT_EQ(w.series.codeliste_5808.size(), 1);
        window.reset();
        NDM->disconnect();
    }
}

TEST_F(EntryWindowTest, ProgramDateIsWrittenOnlyWhenItDiffers)
{
    const QDate fileDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    // A second row that the joined read does not see shows whether a write happened.
    const QString second =
        QStringLiteral("INSERT INTO ZRINFO (ZRI_INSTITUTE, ZRI_PROG_DAT) VALUES (NULL, DATE '2000-01-01')");
    struct Case {
        const char* what;
        QDate stored;
        const char* secondRowAfter;
    };
    const Case cases[] = {
        {"same day", fileDate, "01.01.2000"},
        {"other day", QDate(2001, 2, 3), nullptr},
        {"no date yet", QDate(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        const QString stored = c.stored.isValid()
                                   ? QStringLiteral("DATE '") + c.stored.toString(Qt::ISODate) + QStringLiteral("'")
                                   : QStringLiteral("NULL");
        changeDatabase({QStringLiteral("UPDATE ZRINFO SET ZRI_PROG_DAT = ") + stored, second});

        TF_start& w = create();
        const QString fileText = fileDate.toString(QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(w.lbprogdatum->text(), fileText);
        const QList<QDate> dates = progDates();
        ASSERT_EQ(dates.size(), 2);
        EXPECT_EQ(dates[0], fileDate);
        const QString secondAfter = c.secondRowAfter ? QString::fromLatin1(c.secondRowAfter) : fileText;
        EXPECT_EQ(dates[1].toString(QStringLiteral("dd.MM.yyyy")), secondAfter);
        window.reset();
        NDM->disconnect();
    }
}

TEST_F(EntryWindowTest, ActivityPanelDocksRightAbove1300Pixels)
{
    struct Case {
        int width;
        bool right;
    };
    for (const Case c : {Case{1300, false}, Case{1301, true}}) {
        SCOPED_TRACE(c.width);
        TF_start& w = createAndShow(c.width);
        EXPECT_TRUE(w.P_Activity_beweglich->isVisible());
        EXPECT_EQ(w.P_Activity_beweglich->parentWidget(),
                  c.right ? static_cast<QWidget*>(w.P_plausi_right) : static_cast<QWidget*>(w.P_Activity_left));
        EXPECT_EQ(w.P_Activity_left->isVisible(), !c.right) << "the navigation tree takes the column";
        EXPECT_EQ(w.P_plausi_right->isVisible(), c.right);
        EXPECT_TRUE(w.Tree1->isVisible());
        EXPECT_TRUE(w.Tree2->isVisible());
        EXPECT_EQ(w.Tree2->root()->firstLine(), "Activity Relations");
        EXPECT_EQ(w.P_Activity_Relation->text(), "Activity relations");

        // The plausibility panel covers the activity tree while that panel
        // holds the right-hand area; with the panel back on the left it goes right.
        w.series.messserieNr = QStringLiteral("2501001");
        w.SB_plausiClick(&w);
        EXPECT_EQ(w.P_plausi_beweglich->parentWidget(), static_cast<QWidget*>(w.Tree2));
        if (c.right) {
            w.dockActivityPanel(w.P_Activity_left);
            EXPECT_TRUE(w.P_Activity_left->isVisible());
            w.SB_plausiClick(&w);
            EXPECT_EQ(w.P_plausi_beweglich->parentWidget(), static_cast<QWidget*>(w.P_plausi_right));
            EXPECT_TRUE(w.P_plausi_beweglich->isVisible());
        }
        window.reset();
    }
}

TEST_F(EntryWindowTest, EverySaveCommitsTheShownRowFirst)
{
    TF_start& w = createAndShow();
    w.PC_Eingabe->setCurrentWidget(w.TS_2000);

    log.calls.clear();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log.calls, (QStringList{"ok", "save"}));

    // A key that its receiver leaves travels up through the parents: still one save.
    auto* inner = new QLabel(QStringLiteral("x"), w.TS_2000);
    log.calls.clear();
    QTest::keyClick(inner, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log.calls, (QStringList{"ok", "save"}));

    log.calls.clear();
    QTest::mouseClick(w.SB_Speichern, Qt::LeftButton);
    EXPECT_EQ(log.calls, (QStringList{"ok", "save"}));

    // A refused row aborts the save, whoever asked for it.
    log.refuseRow = true;
    log.calls.clear();
    QTest::mouseClick(w.SB_Speichern, Qt::LeftButton);
    EXPECT_EQ(log.calls, QStringList{"ok"});
    log.calls.clear();
    EXPECT_THROW(w.SB_SpeichernClick(&w), kelpo::SilentAbort);
    EXPECT_EQ(log.calls, QStringList{"ok"});
    log.refuseRow = false;

    // A failed save leaves the page alone (no reread that would drop the
    // edits); the key's save ends silently, the button's raises nothing.
    log.result = TF_start::TabSave::Failed;
    msgs.clear();
    log.calls.clear();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log.calls, (QStringList{"ok", "save"}));
    EXPECT_THROW(w.SB_SpeichernClick(&w), kelpo::SaveError);
    EXPECT_NO_THROW(w.SB_SpeichernClick(w.SB_Speichern));
    for (const auto& m : msgs.shown)
        EXPECT_EQ(m.text, "database-error: \r\rlost") << "only the data class's message";

    // Opening the "Programm" menu saves, swallowing the failure.
    log.calls.clear();
    emit w.mdatei->aboutToShow();
    EXPECT_EQ(log.calls, (QStringList{"ok", "save"}));
}

TEST_F(EntryWindowTest, MouseWheelLeavesComboChoicesAlone)
{
    TF_start& w = createAndShow();
    auto* plain = new QComboBox(w.TS_3000);
    auto* blind = new TComboBox(w.TS_3000);
    QComboBox outside;
    for (QComboBox* c : {plain, static_cast<QComboBox*>(blind), &outside}) {
        c->addItems({"a", "b", "c"});
        c->setCurrentIndex(1);
    }
    w.PC_Eingabe->setCurrentWidget(w.TS_3000);
    auto turn = [](QComboBox* c, int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &e);
    };
    for (int delta : {-120, 120}) {
        turn(plain, delta);
        turn(blind, delta);
    }
    EXPECT_EQ(plain->currentIndex(), 1);
    EXPECT_EQ(blind->currentIndex(), 1);

    // The wheel does reach a combo box: one outside the window moves.
    turn(&outside, -120);
    EXPECT_NE(outside.currentIndex(), 1);
    // And the window's own class holds still wherever it lives.
    TComboBox alone;
    alone.addItems({"a", "b", "c"});
    alone.setCurrentIndex(1);
    turn(&alone, -120);
    EXPECT_EQ(alone.currentIndex(), 1);
}

TEST_F(EntryWindowTest, CloseQuestion)
{
    struct Case {
        const char* what;
        int button;   // of the seam: 0 first, 1 second, 2 third
        TF_start::TabSave result;
        bool staysOpen;
        QStringList calls;
        bool savedLast = false;   // saved after the last key: no question
    };
    const Case cases[] = {
        {"yes saves and closes", 0, TF_start::TabSave::Saved, false, {"ok", "save"}},
        {"no closes without saving", 1, TF_start::TabSave::Saved, false, {}},
        {"cancel stays", 2, TF_start::TabSave::Saved, true, {}},
        {"yes with a failed save stays with the edits", 0, TF_start::TabSave::Failed, true, {"ok", "save"}},
        {"right after a save it closes unasked", -1, TF_start::TabSave::Saved, false, {}, true},
        {"after a save that wrote nothing it still asks", 2, TF_start::TabSave::Nothing, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TF_start& w = createAndShow();
        delete F_Startseite;
        F_Startseite = new TF_Startseite;
        w.PC_Eingabe->setCurrentWidget(w.TS_2000);
        log.result = c.result;
        // Typed into a field of the page.
        auto* field = new QLineEdit(w.TS_2000);
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A);
        if (c.savedLast) {
            QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Alt);
        }
        log.calls.clear();
        msgs.clear();
        if (c.button >= 0)
            msgs.queueAnswer(c.button);
        w.close();
        EXPECT_EQ(w.isVisible(), c.staysOpen);
        EXPECT_EQ(F_Startseite->isVisible(), !c.staysOpen);
        EXPECT_EQ(log.calls, c.calls) << "the row committed first, no reload that would drop the edits";
        if (c.savedLast && c.result == TF_start::TabSave::Saved) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            window.reset();
            delete F_Startseite;
            F_Startseite = nullptr;
            continue;
        }
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_EQ(msgs.shown[0].text, "Save the changes before closing?");
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Question);
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Yes", "No", "Cancel"}))
            << "No closes without saving, Cancel keeps the window open";
        if (c.result == TF_start::TabSave::Failed) {
            ASSERT_EQ(msgs.shown.size(), 2);
            EXPECT_EQ(msgs.shown[1].text, "database-error: \r\rlost") << "shown once";
        }
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
    }
}

// Closing the start window closes the entry window first, by its own rule:
// "yes" saves and ends the program, "no" ends it without saving, "cancel"
// keeps both windows and the connection.
TEST_F(EntryWindowTest, ClosingTheStartWindowClosesTheEntryWindowFirst)
{
    struct Case {
        const char* what;
        int button;   // of the seam: 0 first, 1 second, 2 third
        bool ends;
        bool saves;
    };
    {
        QFile ini(home + QStringLiteral("/kelpo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[KELPO]\r\nP-Version=2.5\r\nScaled=false\r\n");
    }
    for (const Case c : {Case{"yes", 0, true, true}, Case{"no", 1, true, false}, Case{"cancel", 2, false, false}}) {
        SCOPED_TRACE(c.what);
        TF_start& w = createAndShow();
        log.result = TF_start::TabSave::Saved;
        delete F_Startseite;
        F_Startseite = new TF_Startseite;
        F_Startseite->show();
        ASSERT_TRUE(NDM->connected());
        // The version the start window records is the one both windows show.
        EXPECT_EQ(F_Startseite->lbversion->text(), "2.5");
        EXPECT_EQ(w.lbversion->text(), "2.5");
        // Something typed into the series page is not saved yet.
        auto* field = w.TS_0000->findChild<QLineEdit*>(QStringLiteral("XE_0010"));
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_A);
        log.calls.clear();
        msgs.clear();
        msgs.queueAnswer(c.button);
        QTimer::singleShot(0, F_Startseite, [] { F_Startseite->close(); });
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stop.start(c.ends ? 30000 : 500);
        EXPECT_EQ(QApplication::exec(), c.ends ? 0 : 99) << "the event loop ends with the close";
        stop.stop();
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text, "Save the changes before closing?");
        EXPECT_EQ(w.isVisible(), !c.ends);
        EXPECT_EQ(F_Startseite->isVisible(), !c.ends);
        EXPECT_EQ(NDM->connected(), !c.ends);
        EXPECT_EQ(log.calls, c.saves ? (QStringList{"ok", "save"}) : QStringList{});
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
    }
}

TEST_F(EntryWindowTest, NavigationTreeOfANewSeries)
{
    TF_start& w = createAndShow();
    F_Startseite = new TF_Startseite;
    EXPECT_EQ(w.series.status, QLatin1Char('N'));
    EXPECT_TRUE(w.series.messserieNr.isEmpty());
    EXPECT_EQ(w.P_aktuell->text(), "   Measurement") << "a panel shows no accelerator mark";
    EXPECT_TRUE(w.P_aktuell_cmd->isVisible());
    EXPECT_TRUE(w.Tree1->isEnabled());
    EXPECT_EQ(shownNavigation(), (std::vector<kelpo::TreeNode*>{w.Tree1->root()}));

    // Nothing saved on the measurement page: still only the root.
    log.calls.clear();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shownNavigation().size(), 1u);

    log.result = TF_start::TabSave::Saved;
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QStringList shown;
    for (kelpo::TreeNode* n : shownNavigation())
        shown << n->firstLine();
    EXPECT_EQ(shown, (QStringList{"Measurement", "Activities", "Premise", "Materials", "Samples",
                                  "Raw data import"}));

    kelpo::TreeModel& tree = *w.Tree1->model();
    kelpo::TreeNode* samples = w.series.treemaker->findNodebyTag(tree, 80022);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        F_Startseite->Analytic_Tag = on;
        w.series.treemaker->removeSamplePoint(tree);
        w.series.treemaker->addSample(tree, samples);
        EXPECT_EQ(w.series.treemaker->findNodebyTag(tree, 80116) != nullptr, on);
        EXPECT_NE(w.series.treemaker->findNodebyTag(tree, 80054), nullptr);
    }

    // A node opens its page; a failed save keeps the page shown.
    kelpo::TreeNode* premise = w.series.treemaker->findNodebyTag(tree, 80016);
    w.Tree1SelectShape(premise);
    EXPECT_EQ(w.PC_Eingabe->currentWidget(), w.TS_1000);
    EXPECT_EQ(w.selectedNode(), premise);
    EXPECT_TRUE(w.SB_abbruch->isEnabled());
    EXPECT_EQ(w.P_aktuell->text(), "   Premise");
    log.result = TF_start::TabSave::Failed;
    w.Tree1SelectShape(samples);
    EXPECT_EQ(w.PC_Eingabe->currentWidget(), w.TS_1000);

    // A new series starts over with the root alone.
    log.result = TF_start::TabSave::Nothing;
    w.PC_Eingabe->setCurrentWidget(w.TS_0000);
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shownNavigation().size(), 1u);
    EXPECT_EQ(w.series.status, QLatin1Char('N'));
}

TEST_F(EntryWindowTest, HelpOpensTheDocumentAtItsDestination)
{
    TF_start& w = createAndShow();
    const QString help = home + QStringLiteral("/Help/KELPO_HELP.pdf");

    // A missing document gives a box that names it, at once.
    msgs.clear();
    w.Hilfe1->trigger();
    EXPECT_TRUE(pdfs.isEmpty());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, "The document " + help + " is missing.");
    QDir().mkpath(home + QStringLiteral("/Help"));
    for (const char* name : {"KELPO_HELP.pdf", "Kelpo_Help.pdf"})
        QFile(home + QStringLiteral("/Help/") + QLatin1String(name)).open(QIODevice::WriteOnly);

    auto* label = new QLabel(QStringLiteral("Volume"), w.TS_3000);
    label->setProperty("tag", 3015);
    pdfs.clear();
    kelpo::translationHooks().labelFieldHelp(label);
    EXPECT_EQ(pdfs, QStringList{help + "#Field3015"});

    struct Case {
        QWidget* page;
        const char* screen;
    };
    for (const Case c : {Case{w.TS_3100, "SCREEN3100"}, Case{w.TS_0000, "SCREEN0000"}, Case{w.TS_9000, "SCREEN9000"},
                        Case{w.TS_5300, ""}}) {
        w.PC_Eingabe->setCurrentWidget(c.page);
        pdfs.clear();
        w.Hilfe1->trigger();
        EXPECT_EQ(pdfs, QStringList{help + "#" + QString::fromLatin1(c.screen)});
    }
    // F1 is the menu item's key.
    w.PC_Eingabe->setCurrentWidget(w.TS_3100);
    pdfs.clear();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(pdfs, QStringList{help + "#SCREEN3100"});

    documents.clear();
    msgs.clear();
    QTest::mouseClick(w.SB_Hilfe, Qt::LeftButton);
    EXPECT_EQ(documents, QStringList{home + "/Help/Kelpo_Help.pdf"});
    EXPECT_TRUE(msgs.shown.isEmpty());
    // No program takes it: the cause in words, never a number.
    const kelpo::OpenDocumentHandler ours = kelpo::setOpenDocumentHandler([](const QString&) { return false; });
    QTest::mouseClick(w.SB_Hilfe, Qt::LeftButton);
    kelpo::setOpenDocumentHandler(ours);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, "The help document " + home +
                                      "/Help/Kelpo_Help.pdf could not be opened: no program of this computer took it.");
}

} // namespace

// Minimizing the timeline hides it for the window system only. Its closing
// later must leave the entry window usable, not blocked by a modality that
// outlived the window.
TEST_F(EntryWindowTest, TheTimelineMinimizedThenClosedLeavesTheEntryWindowUsable)
{
    TF_start& w = createAndShow();
    QWidget timeline;
    timeline.resize(300, 200);
    Session->timelineWindow = &timeline;
    bool visibleAfterMinimize = false;
    QTimer::singleShot(0, &timeline, [&] {
        // What a minimize delivers: a hide event while the window stays shown.
        QHideEvent minimized;
        QApplication::sendEvent(&timeline, &minimized);
        QTimer::singleShot(0, &timeline, [&] {
            visibleAfterMinimize = timeline.isVisible();
            timeline.close();
        });
    });
    auto* action = w.findChild<QAction*>(QStringLiteral("imeline1"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(visibleAfterMinimize);
    EXPECT_FALSE(timeline.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_EQ(timeline.windowModality(), Qt::NonModal);
    Session->timelineWindow = nullptr;
}
