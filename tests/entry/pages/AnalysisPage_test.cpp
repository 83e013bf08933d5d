// The analysis-values page alone on the demo database: the template panel,
// the sample chooser, the flow and time of the sample shown, adding values
// through the value-description picker, the commit and save of the panels,
// the change of sample and the method of a panel. The raw-data page's frame
// is checked here too.
#include "tests/support/Pictures.h"
#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/BasicDataTable.h"
#include "core/SampleData.h"
#include "core/Tem.h"
#include "entry/ComboBox.h"
#include "entry/pages/AnalysisPage.h"
#include "entry/pages/RawDataPage.h"
#include "entry/pages/ValuePanel.h"
#include "entry/pages/Vid_Panel.h"
#include "pickers/FANALYTICAL_CLASS.h"
#include "platform/Abort.h"
#include "pickers/Fchemical_CLASS.h"
#include "tests/entry/pages/DataPageTest.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>

namespace {

// Runs the analysis-values page with both of its pickers as real windows owned by the fixture.
// SetUp publishes them through the global pointers the program uses, and TearDown clears those
// before the windows go. Most tests store samples, load the page, add values through the picker
// and then compare three places: the panels on the screen, series.liste_TEM and the table. The
// helpers name a panel by its number and report its position apart from that, because the two can
// differ until a reload.
class AnalysisPageTest : public testsupport::DataPageTest {
protected:
    // The pointers are cleared here because the pickers are members and are destroyed with the
    // fixture after TearDown; left set, they would point at dead windows in the next test.
    void TearDown() override
    {
        Fchemical_CLASS = nullptr;
        FANALYTICAL_CLASS = nullptr;
        DataPageTest::TearDown();
    }

    // Sample 4 sampled 30 ml/min for 1.5 h; sample 7 has no flow.
    void storeSamples()
    {
        testsupport::SupportWrites own;
        TSampleList samples;
        // The sample numbers are 4 and 7 on purpose: they differ from the places 1 and 2 in the
        // chooser, so mixing up the two would be noticed.
        for (auto [sid, name] : {std::pair{4, "S-4"}, {7, "S-7"}}) {
            auto s = std::make_unique<TSampleData>();
            s->mST_3001_MID = kSeries;
            s->mST_3003_SID = sid;
            s->mST_3012_ORGSAMPNO = name;
            // 30 ml per minute is 1800 ml, or 1.8 l, per hour, and "01:30:00" is 1.5 hours. The
            // flow and laboratory tests expect these converted figures.
            if (sid == 4) {
                s->mST_3040_VOL_FLOW = "30";
                s->mST_3041_VOL_FLOW_UNIT = 140;
                s->mST_3016_SAMPTIME = "01:30:00";
            }
            samples.push_back(std::move(s));
        }
        ASSERT_TRUE(TSampleData::save_Samples(samples));
        // The list is replaced by the rows as read back, so the page sees what the database holds
        // and not the objects built above.
        series.liste_Samples = std::move(*TSampleData::load_Samples(kSeries));
    }

    // Builds one value that can be stored. The defaults belong together: code 1011 has sort 30.
    // The tests pass 1012 with sort 10 for the respirable fraction; a code and sort that do not
    // match would put the panel in the wrong place.
    static std::unique_ptr<TTem> value(int sid, int vid, int code = 1011, int sort = 30)
    {
        auto t = std::make_unique<TTem>();
        t->mST_9001_MID = kSeries;
        t->mST_9003_SID = sid;
        t->mST_9004_VID = vid;
        t->mST_9005_SORT = sort;
        t->mST_9021_VDE_CODE = code;
        t->mST_9022_VDE_PLAIN = "Inhalable fraction";
        t->mST_9026_V_QUA = 1;
        t->mST_9032_VALUE = "1.5";
        t->mST_9036_UNIT = 300;
        return t;
    }

    std::unique_ptr<kelpo::AnalysisPage> loadedPage()
    {
        auto page = makePage<kelpo::AnalysisPage>("TS_9000", 0);
        page->resize(1280, 800);
        // Stands in for the window's save and ignores its result. The lambda keeps a plain
        // pointer, which holds when the unique_ptr is moved out to the caller but not beyond the
        // life of the page.
        services.saveCommand = [p = page.get()](QObject*) { p->save(p); };
        page->load();
        QApplication::processEvents();
        return page;
    }

    // Runs act on the modal window of that class once it is up; a modal
    // window of another class (or none) fails and is closed.
    static void whenModal(const char* className, std::function<void(QWidget*)> act)
    {
        // Has to be called before the click that opens the dialog: a modal dialog does not return
        // until it closes, so the timer must already be waiting to fire in the dialog's own event
        // loop. The lambda holds copies, as this function has long returned by then.
        QTimer::singleShot(0, [className, act] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->inherits(className)) {
                ADD_FAILURE() << "expected a modal " << className;
                // Closes the unexpected dialog after the failure is recorded; otherwise the test
                // would hang in it.
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                return;
            }
            act(w);
        });
    }

    static QTreeWidgetItem* node(const TfrmStammBaum& p, const QString& text)
    {
        // Compares the full text of the node, including the short name in brackets. When none
        // matches, a failure is recorded and node 0 returned, so that the caller can go on without
        // a null check.
        for (int i = 0; i < p.nodeCount(); ++i)
            if (p.nodeAt(i)->text(0) == text)
                return p.nodeAt(i);
        ADD_FAILURE() << "no node " << text.toStdString();
        return p.nodeAt(0);
    }

    // Adds values through the picker by the texts of their nodes.
    void addValues(kelpo::AnalysisPage& page, const QStringList& ticks)
    {
        // Registers the action first; the click below then returns when the picker has been closed
        // by its OK.
        whenModal("TFchemical_CLASS", [this, ticks](QWidget*) {
            for (const QString& t : ticks)
                node(chemical, t)->setCheckState(0, Qt::Checked);
            chemical.SB_okClick();
        });
        QTest::mouseClick(page.SB_VID_Add, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The panels top to bottom as "name#position label".
    static QStringList stack(const kelpo::AnalysisPage& page)
    {
        QList<TValuePanel*> shown;
        // Takes direct children of the host that are visible, which leaves the hidden template
        // P_Value_0 out.
        for (TValuePanel* p : page.valuePanelHost()->findChildren<TValuePanel*>(QString(), Qt::FindDirectChildrenOnly))
            if (p->isVisible())
                shown << p;
        // findChildren gives the panels in the order of the child list, so they are sorted by
        // their y position. "P_Value_2#1" then reads: the panel named 2 stands first.
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        QStringList out;
        for (TValuePanel* p : shown)
            out << p->objectName() + "#" + p->L_lfdnr_9000_VID->text();
        return out;
    }

    static TValuePanel* panel(const kelpo::AnalysisPage& page, int n)
    {
        // Looks up by name, so n is the number the panel was made with and not its place on the
        // screen. The result is null if there is no such panel.
        return page.valuePanelHost()->findChild<TValuePanel*>(QStringLiteral("P_Value_%1").arg(n));
    }

    // Held by value, so both pickers exist before SetUp and live until after TearDown.
    TFchemical_CLASS chemical;
    TFANALYTICAL_CLASS analytical;

    void SetUp() override
    {
        DataPageTest::SetUp();
        Fchemical_CLASS = &chemical;
        FANALYTICAL_CLASS = &analytical;
    }
};

// Loads the page first without samples and then with two, after leaving traces of a previous
// sample behind on purpose. The second load has to remove each of them.
TEST_F(AnalysisPageTest, TemplatePanelAndSampleChooser)
{
    auto page = makePage<kelpo::AnalysisPage>("TS_9000", 0);
    TValuePanel* tmpl = page->P_Value_0;
    EXPECT_EQ(tmpl->objectName(), "P_Value_0");
    for (const char* name : {"P_Titel_VID_0", "L_lfdnr_9000_VID_0", "SB_Open_0", "SB_Close_0", "L_Value_0",
                             "P_Haupt_VID_0", "XE_9010_0", "M_9011_0", "M_9019_0", "P_Qualitativ_0",
                             "XE_QUA_Value_0", "L_Dim_QU_Value_0", "CB_QUA_Dim_0", "P_Quantitativ_0",
                             "XE_Quantitativ_0", "CB_Quantitativ_Dim_0", "XE_Nachweis_0", "CB_Nachweis_Dim_0",
                             "XE_Standard_0", "P_Labor_0", "XE_Lab_Value_0", "CB_Labor_Dim_0",
                             "P_Labor_Berechnung", "L_Volumen_Value_0", "L_Volumen_Dim_0", "L_Time_Value_0",
                             "L_Time_Dim_0", "L_Geteilt_klein_0", "L_Geteilt_gross_0"})
        EXPECT_NE(tmpl->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(tmpl->SB_Delete_Value->property("tag").toInt(), 80903);
    // A tag need not repeat the number in the member's name: L_9029 carries 9028 and L_9069
    // carries 9044. Code that finds texts by tag must use these values.
    EXPECT_EQ(tmpl->L_9029->property("tag").toInt(), 9028);
    EXPECT_EQ(tmpl->L_9069->property("tag").toInt(), 9044);
    EXPECT_EQ(tmpl->B_Berechnen->property("tag").toInt(), 80930);
    // The template sits in the same host as the real panels and stays hidden; whoever walks the
    // children of the host has to leave it out.
    EXPECT_EQ(tmpl->parentWidget(), page->valuePanelHost());
    EXPECT_TRUE(tmpl->isHidden());

    // Without samples the chooser stays empty and nothing can be added.
    page->load();
    EXPECT_EQ(page->CB_Samples_9000->count(), 0);
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Nothing) << "no sample to write the values of";
    // A guard for the click below: if a picker opened without a sample, the modal dialog would
    // block the test, so the timer reports it and closes it.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a picker without a sample";
            d->reject();
        }
    });
    QTest::mouseClick(page->SB_VID_Add, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(page->vid()->mListe_Panel.empty());
    EXPECT_TRUE(series.liste_TEM.empty());

    storeSamples();
    // A widget with a panel's name but no entry in the page's own panel list. It shows that the
    // load clears the host by what is in it.
    auto* leftOver = new QWidget(page->valuePanelHost());
    leftOver->setObjectName("P_Value_3");
    // This value is in the list but not in the database, so an emptied list after the load shows
    // that the rows were read afresh.
    series.liste_TEM.push_back(value(4, 1));
    page->LB_9014->show();
    page->P_9000_Datei_1->show();
    int refills = 0;
    page->refillSampleFiles = [&](kelpo::AnalysisPage&) { ++refills; };
    page->load();
    QApplication::processEvents();

    EXPECT_EQ(page->valuePanelHost()->findChild<QWidget*>("P_Value_3"), nullptr) << "panels of the last sample";
    EXPECT_TRUE(page->ScrollBox1->isVisible()) << "a sample without values: empty, visible";
    EXPECT_TRUE(series.liste_TEM.empty());
    EXPECT_TRUE(page->LB_9014->isHidden());
    EXPECT_TRUE(page->P_9000_Datei_1->isHidden());
    EXPECT_EQ(refills, 1);
    ASSERT_EQ(page->CB_Samples_9000->count(), 2);
    // The number in brackets is the place in the chooser, 2, and not the sample's key, 7.
    EXPECT_EQ(page->CB_Samples_9000->itemText(1), "[2] S-7");
    EXPECT_EQ(page->CB_Samples_9000->currentText(), "[1] S-4");
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "1");
    EXPECT_EQ(tmpl->RG_Qualitativ->Items(), (QStringList{"Quantitative", "Qualitative"}));
    EXPECT_EQ(tmpl->RG_Qualitativ->ItemIndex(), -1);
    EXPECT_EQ(page->RG_2540_4->ItemIndex(), 0) << "the default secrecy";
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(AnalysisPageTest, FlowAndTimeOfTheSampleShown)
{
    storeSamples();
    auto page = loadedPage();
    TValuePanel* tmpl = page->P_Value_0;
    // The flow is converted from the 30 ml/min stored to litres per hour: 30 * 60 / 1000 = 1.8.
    // The unit text beside it is the one of the converted value and not that of the stored unit
    // 140.
    EXPECT_EQ(tmpl->L_Volumen_Value->text(), "1.8");
    EXPECT_EQ(tmpl->L_Volumen_Dim->text(), TBasicDataTable().getDimensionByCode("162", 1));
    EXPECT_FALSE(tmpl->L_Volumen_Dim->text().isEmpty());
    EXPECT_EQ(tmpl->L_Time_Value->text(), "1.5");

    // A panel copies them; a sample without flow shows none of them.
    addValues(*page, {"[A] Respirable fraction"});
    EXPECT_EQ(panel(*page, 1)->L_Volumen_Value->text(), "1.8");
    EXPECT_EQ(panel(*page, 1)->L_Time_Value->text(), "1.5");
    page->CB_Samples_9000->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt sends for a choice made by the user, so
    // the test sends it itself to start the change of sample.
    emit page->CB_Samples_9000->activated(1);
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "2");
    // Sample 7 has neither flow nor time. The fields must become empty, or a laboratory value
    // would be calculated with the figures of sample 4.
    EXPECT_EQ(tmpl->L_Volumen_Value->text(), "");
    EXPECT_EQ(tmpl->L_Volumen_Dim->text(), "");
    EXPECT_EQ(tmpl->L_Time_Value->text(), "");
}

TEST_F(AnalysisPageTest, ThreeValuesAddedSortedSavedAndRemoved)
{
    storeSamples();
    auto page = loadedPage();
    // Tree order: inhalable (sort 30), respirable (10), particle number (20).
    addValues(*page, {"[PNC] Particle number concentration", "[E] Inhalable fraction", "[A] Respirable fraction"});
    // Panels are named in the order of the tree, whatever the order of the ticks, and placed by
    // sort: respirable (10) is panel 2 and stands first, particle number (20) is panel 3,
    // inhalable (30) is panel 1.
    EXPECT_EQ(stack(*page), QStringList({"P_Value_2#1", "P_Value_3#2", "P_Value_1#3"}));
    EXPECT_EQ(panel(*page, 1)->L_Value->text(), "[E] Inhalable fraction");
    EXPECT_EQ(series.liste_TEM.size(), 3u);

    // Nothing chosen in a unit combo commits -1.
    panel(*page, 3)->CB_Nachweis_Dim->setCurrentIndex(-1);
    panel(*page, 2)->XE_Quantitativ->setText("0.25");
    page->SB_OK_9000Click(page->SB_OK_9000);
    ASSERT_EQ(series.liste_TEM.size(), 3u);
    // The list follows the places on the screen and not the panel names, so entry 1 is the
    // particle number of panel 3. Its unit was cleared above and becomes -1, while entry 0 keeps
    // its 300.
    EXPECT_EQ(series.liste_TEM[1]->mST_9047_LIMIT_UNIT, -1);
    EXPECT_EQ(series.liste_TEM[0]->mST_9047_LIMIT_UNIT, 300);

    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // The save numbers the values by place: respirable becomes 1 although its panel is named 2. A
    // unit of -1 is written as NULL.
    EXPECT_EQ(rows("SELECT ST_9003_SID, ST_9004_VID, ST_9021_VDE_CODE, ST_9005_SORT, ST_9047_LIMIT_UNIT "
                   "FROM ST_9000 ORDER BY 2"),
              (QStringList{"4|1|1012|10|300", "4|2|1021|20|<null>", "4|3|1011|30|300"}));

    // Shown again from the database: a stored unit not allowed for the value
    // description shows no unit; the stored kind of result chooses its line.
    testsupport::supportExecute("UPDATE ST_9000 SET ST_9036_UNIT = 162, ST_9026_V_QUA = 2 WHERE ST_9004_VID = 1");
    // After the reload the names come from the stored numbers, so name and place agree again, and
    // panel 1 is now the respirable fraction.
    page->load();
    QApplication::processEvents();
    EXPECT_EQ(stack(*page), QStringList({"P_Value_1#1", "P_Value_2#2", "P_Value_3#3"}));
    TValuePanel* first = panel(*page, 1);
    EXPECT_EQ(first->L_Value->text(), "[A] Respirable fraction");
    // The unit is not in the combo's list, so nothing is selected, while the number 0.25 next to
    // it is still shown. Index 1 of the radio group below belongs to the stored kind 2.
    EXPECT_EQ(first->CB_Quantitativ_Dim->currentIndex(), -1);
    EXPECT_EQ(first->XE_Quantitativ->text(), "0.25");
    EXPECT_EQ(first->RG_Qualitativ->ItemIndex(), 1);
    EXPECT_TRUE(first->P_Qualitativ->isVisible());
    EXPECT_EQ(first->L_Value->palette().color(QPalette::WindowText), QColor(0, 128, 0)) << "the class colour";

    // A wheel notch over the box scrolls it by 10.
    page->resize(1280, 400);
    QApplication::processEvents();
    QScrollBar* bar = page->ScrollBox1->verticalScrollBar();
    // The bar needs room well beyond 10; with a short range the value could stop at the end and
    // the check would say nothing about the step.
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(0);
    // An angle of -120 is one notch of an ordinary wheel, turned towards the user. The empty pixel
    // delta makes the handler work from the angle.
    QWheelEvent down(QPointF(5, 5), page->ScrollBox1->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page->ScrollBox1->viewport(), &down);
    EXPECT_EQ(bar->value(), 10);

    // Removing every panel, each after its question, leaves an empty,
    // visible scroll box and the sample without values at once.
    for (int n : {2, 1, 3})
        QTest::mouseClick(panel(*page, n)->SB_Delete_Value, Qt::LeftButton);
    // The loop finds panels 1 and 3 by name after 2 has gone, so removing a panel must not rename
    // the others.
    QApplication::processEvents();
    EXPECT_TRUE(stack(*page).isEmpty());
    EXPECT_TRUE(page->ScrollBox1->isVisible());
    EXPECT_TRUE(rows("SELECT * FROM ST_9000").isEmpty());
    // The rows went with the questions, without a save in between, so the save now has nothing
    // left to do.
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Unchanged);
    ASSERT_EQ(msgs.shown.size(), 3);
    for (const auto& m : msgs.shown)
        EXPECT_TRUE(m.text.startsWith("Delete the analysis value ")) << m.text.toStdString();
    EXPECT_TRUE(msgs.shown.last().text.endsWith("Only this value goes; the sample has no other value."))
        << msgs.shown.last().text.toStdString();
}

// A change of sample saves the values shown without OK being pressed, and then numbers the panels
// of the other sample from 1 again.
TEST_F(AnalysisPageTest, ChangingTheSampleKeepsTheEditAndNumbersFromOne)
{
    storeSamples();
    TTemList stored;
    stored.push_back(value(4, 1));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TTem::save_TEM(stored, QString::number(kSeries), "4"));
    }
    stored.clear();
    stored.push_back(value(7, 1, 1012, 10));
    stored.push_back(value(7, 2, 1011, 30));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TTem::save_TEM(stored, QString::number(kSeries), "7"));
    }

    auto page = loadedPage();
    // The new value is named panel 2 but sorts before the stored one, so name and place differ,
    // and the edit below goes to panel 1 at place 2.
    addValues(*page, {"[A] Respirable fraction"});
    EXPECT_EQ(stack(*page), QStringList({"P_Value_2#1", "P_Value_1#2"}));
    panel(*page, 1)->XE_Quantitativ->setText("3.25");

    page->CB_Samples_9000->setCurrentIndex(1);
    emit page->CB_Samples_9000->activated(1);
    EXPECT_EQ(services.saveCommands, 1);
    // The stored numbers follow the places: the new value is 1 and the edited one has moved from 1
    // to 2, taking its 3.25 with it.
    EXPECT_EQ(rows("SELECT ST_9004_VID, ST_9021_VDE_CODE, ST_9032_VALUE FROM ST_9000 WHERE ST_9003_SID = 4 "
                   "ORDER BY 1"),
              (QStringList{"1|1012|<null>", "2|1011|3.25"}));
    EXPECT_EQ(stack(*page), QStringList({"P_Value_1#1", "P_Value_2#2"}));

    // The order buttons do the same; past the last sample they only save.
    QTest::mouseClick(page->SB_Order_Up_9000, Qt::LeftButton);
    // Sample 7 is the last one. The button still saves, hence the count of 2, but the sample does
    // not change.
    EXPECT_EQ(services.saveCommands, 2);
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "2");
    QTest::mouseClick(page->SB_Order_Down_9000, Qt::LeftButton);
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "1");
    EXPECT_EQ(page->CB_Samples_9000->currentIndex(), 0);
    EXPECT_EQ(stack(*page), QStringList({"P_Value_1#1", "P_Value_2#2"}));
    // Sample 4 has been read again, so the edited value is now in the panel named after its new
    // number 2.
    EXPECT_EQ(panel(*page, 2)->XE_Quantitativ->text(), "3.25");
}

// A save that fails keeps the sample shown and its edited values, for the
// change of sample and for any sender but the Save button; a later save
// stores them. The Save button's own failure shows the stored values again.
TEST_F(AnalysisPageTest, FailedSaveKeepsTheSampleAndItsValues)
{
    storeSamples();
    TTemList stored;
    stored.push_back(value(4, 1));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TTem::save_TEM(stored, QString::number(kSeries), "4"));
    }
    // Loaded before the save command is replaced, because loadedPage sets one of its own that
    // ignores the result.
    auto page = loadedPage();
    // The window's Save: a failure aborts its caller.
    services.saveCommand = [p = page.get()](QObject* sender) {
        // The exception unwinds out of the change of sample, so the page cannot go on to load the
        // other one.
        if (p->save(sender) == kelpo::TabSave::Failed)
            throw kelpo::SaveError();
    };
    panel(*page, 1)->XE_Quantitativ->setText("0.75");
    refuseInserts("ST_9000");

    page->CB_Samples_9000->setCurrentIndex(1);
    emit page->CB_Samples_9000->activated(1);
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "1") << "the sample stays";
    EXPECT_EQ(page->CB_Samples_9000->currentIndex(), 0) << "the combo names it again";
    EXPECT_EQ(page->shownSampleId(), "4");
    EXPECT_EQ(panel(*page, 1)->XE_Quantitativ->text(), "0.75");

    // A tree click's save (any sender but the Save button) keeps it all.
    kelpo::TreeNodeSender node(services.navigation.root());
    EXPECT_EQ(saveAsWindow(*page, &node), kelpo::TabSave::Failed);
    EXPECT_EQ(panel(*page, 1)->XE_Quantitativ->text(), "0.75");
    ASSERT_EQ(series.liste_TEM.size(), 1u);
    // The refused value stays in the list while the table still has 1.5, so the later save finds a
    // difference and writes it.
    EXPECT_EQ(series.liste_TEM[0]->mST_9032_VALUE, "0.75");
    EXPECT_EQ(rows("SELECT ST_9032_VALUE FROM ST_9000"), QStringList{"1.5"});

    // Removes the refusal by its name, after which the same sender and the same values must be
    // saved.
    testsupport::supportExecute("DROP TRIGGER T_REFUSE");
    EXPECT_EQ(saveAsWindow(*page, &node), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_9003_SID, ST_9032_VALUE FROM ST_9000"), QStringList{"4|0.75"});

    // The Save button's failure rereads the page.
    panel(*page, 1)->XE_Quantitativ->setText("0.5");
    // Made again directly and not through refuseInserts. The trigger raises E_REFUSED, so that
    // exception has to exist in the database already.
    testsupport::supportExecute("CREATE TRIGGER T_REFUSE FOR ST_9000 BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END");
    QToolButton save;
    // The page tells the Save button from other senders by its object name, so a bare button with
    // this name is enough.
    save.setObjectName("SB_Speichern");
    EXPECT_EQ(saveAsWindow(*page, &save), kelpo::TabSave::Failed);
    // 0.75 is the value last stored. The typed 0.5 is gone, since for this sender a failure
    // rereads the page.
    EXPECT_EQ(panel(*page, 1)->XE_Quantitativ->text(), "0.75");
}

// The delete command as the window runs it: the save first, the delete,
// then the plausibility rerun's save and a later tree click's save. The
// deleted values leave the page and stay deleted; the other sample keeps
// its own.
TEST_F(AnalysisPageTest, DeletedValuesLeaveThePageAndStayDeleted)
{
    storeSamples();
    TTemList stored;
    stored.push_back(value(4, 1, 1012, 10));
    stored.push_back(value(4, 2, 1011, 30));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TTem::save_TEM(stored, QString::number(kSeries), "4"));
    }
    stored.clear();
    stored.push_back(value(7, 1));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TTem::save_TEM(stored, QString::number(kSeries), "7"));
    }

    auto page = loadedPage();
    ASSERT_EQ(stack(*page), QStringList({"P_Value_1#1", "P_Value_2#2"}));
    // An uncommitted edit is left open, so the save that runs before the delete has a difference
    // to write.
    panel(*page, 2)->XE_Quantitativ->setText("9.5");

    QToolButton deleteButton;
    deleteButton.setObjectName("SB_loeschen");
    // Saves first, as the window does, so the delete works on rows that match the page.
    services.SB_SpeichernClick(&deleteButton);
    deleteAsWindow(*page, &deleteButton);
    EXPECT_TRUE(rows("SELECT * FROM ST_9000 WHERE ST_9003_SID = 4").isEmpty());
    EXPECT_TRUE(stack(*page).isEmpty()) << "no panel of a deleted value";
    EXPECT_TRUE(page->vid()->mListe_Panel.empty());
    EXPECT_TRUE(series.liste_TEM.empty());
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "1");

    // Two saves, one for the rerun of the checks and one for a later tree click. Either could
    // bring the values back.
    for (int save = 0; save < 2; ++save)
        EXPECT_NE(saveAsWindow(*page, &deleteButton), kelpo::TabSave::Failed);
    EXPECT_TRUE(rows("SELECT * FROM ST_9000 WHERE ST_9003_SID = 4").isEmpty());
    EXPECT_EQ(rows("SELECT ST_9003_SID, ST_9004_VID FROM ST_9000"), QStringList{"7|1"});

    // Values added afterwards are the only ones the page holds and stores.
    addValues(*page, {"[A] Respirable fraction"});
    EXPECT_EQ(stack(*page).size(), 1);
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // The numbering starts at 1 again, as nothing of the two deleted values counts any more.
    EXPECT_EQ(rows("SELECT ST_9004_VID, ST_9021_VDE_CODE FROM ST_9000 WHERE ST_9003_SID = 4"), QStringList{"1|1012"});
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(msgs.shown[0].text, "Delete all 2 analysis values of the sample (Sample number \"S-4\")? The sample "
                                  "itself stays.");
}

// Sets the method of one panel in two ways, by typing its short title and by the picker, and
// checks that a wrong title and a cancelled picker leave the former choice alone.
TEST_F(AnalysisPageTest, MethodOfAPanel)
{
    storeSamples();
    auto page = loadedPage();
    addValues(*page, {"[A] Respirable fraction"});
    TValuePanel* p = panel(*page, 1);
    ASSERT_TRUE(p);

    // By its short title: Enter fills the title; an unknown one changes nothing.
    p->XE_9010->setText("GRAV-I");
    // Typing alone looks nothing up; Enter starts the search for the title.
    QTest::keyClick(p->XE_9010, Qt::Key_Return);
    EXPECT_EQ(p->M_9011->toPlainText(), "Inhalable dust by filter weighing");
    p->XE_9010->setText("NOPE");
    QTest::keyClick(p->XE_9010, Qt::Key_Return);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(56));
    // The long title still belongs to GRAV-I, although the short title box now reads "NOPE".
    EXPECT_EQ(p->M_9011->toPlainText(), "Inhalable dust by filter weighing");

    // From the picker; leaving it with Esc writes nothing.
    whenModal("TFANALYTICAL_CLASS", [this](QWidget*) {
        analytical.selectNode(node(analytical, "[GRAV-R] Respirable dust by filter weighing"));
        analytical.SB_okClick();
    });
    QTest::mouseClick(p->SB_Analysis_method, Qt::LeftButton);
    EXPECT_EQ(p->XE_9010->text(), "GRAV-R");
    EXPECT_EQ(p->M_9011->toPlainText(), "Respirable dust by filter weighing");
    EXPECT_EQ(analytical.windowTitle(), page->P_Value_0->L_9010->text());
    // Escape is sent to the tree, the control inside the picker. The panel must keep GRAV-R from
    // the choice before.
    whenModal("TFANALYTICAL_CLASS", [this](QWidget*) { QTest::keyClick(analytical.tv, Qt::Key_Escape); });
    QTest::mouseClick(p->SB_Analysis_method, Qt::LeftButton);
    EXPECT_EQ(p->XE_9010->text(), "GRAV-R");

    page->SB_OK_9000Click(page->SB_OK_9000);
    ASSERT_EQ(series.liste_TEM.size(), 1u);
    // What is committed is the numeric key of the method chosen in the picker, not the short title
    // shown in the box.
    EXPECT_EQ(series.liste_TEM[0]->mST_9011_ANA_METH, 5112);
}

TEST_F(AnalysisPageTest, LaboratoryValueOfThePanelsOwnValueDescription)
{
    storeSamples();
    auto page = loadedPage();
    addValues(*page, {"[PNC] Particle number concentration", "[E] Inhalable fraction", "[A] Respirable fraction"});
    // The particle number is panel 3 in tree order and stands second; the
    // calculation works on its own value description and controls.
    TValuePanel* p = panel(*page, 3);
    ASSERT_EQ(p->L_Value->text(), "[PNC] Particle number concentration");
    // Opens the laboratory entry of this panel, which chooses unit 500 for this value description
    // by itself.
    QTest::mouseClick(p->B_Labor, Qt::LeftButton);
    EXPECT_EQ(TValuePanel::unitOf(p->CB_Labor_Dim), 500);
    p->XE_Lab_Value->setText("2");
    // Volume is flow times time, 1.8 * 1.5 = 2.7. The laboratory value gives 2 / 2.7 =
    // 0.740740741, and with the volume in millionths 740740.741.
    QTest::mouseClick(p->B_Berechnen, Qt::LeftButton);
    // 2 over 1.8 l/h in millionths for 1.5 h.
    EXPECT_EQ(p->XE_Quantitativ->text(), "740740.741");
    // The result has a unit of its own: 500 was the unit of the laboratory value, 511 is that of
    // the calculated one.
    EXPECT_EQ(TValuePanel::unitOf(p->CB_Quantitativ_Dim), 511);
    EXPECT_TRUE(msgs.shown.isEmpty());

    // The sample without flow: message 68 and no value.
    page->CB_Samples_9000->setCurrentIndex(1);
    emit page->CB_Samples_9000->activated(1);
    addValues(*page, {"[PNC] Particle number concentration"});
    // The pointer must be fetched again: the change of sample removed the panel it pointed at, and
    // the new sample's first panel has number 1.
    p = panel(*page, 1);
    p->B_LaborClick();
    p->XE_Lab_Value->setText("2");
    p->B_BerechnenClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(68));
    // The quantity stays empty. Without a flow there is no volume to divide by, so the calculation
    // stops at the message.
    EXPECT_EQ(p->XE_Quantitativ->text(), "");
}

TEST_F(AnalysisPageTest, ShortNameOfAFileMustNotBeEmpty)
{
    auto page = makePage<kelpo::AnalysisPage>("TS_9000", 0);
    page->XE_9014->setText("pic");
    // The exit handler is called directly, so the check does not depend on the focus moving in the
    // test window.
    page->XE_9014Exit();
    EXPECT_TRUE(msgs.shown.isEmpty());
    page->XE_9014->clear();
    page->XE_9014Exit();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith(page->L_BEZ_9012->text() + ": "));
    EXPECT_TRUE(msgs.lastText().endsWith(kelpo::EntryPage::message(21)));
    // Every text ends with an empty string, so without this the check above would pass even if
    // message 21 had no text.
    EXPECT_FALSE(kelpo::EntryPage::message(21).isEmpty());
}

// Three panels, one collapsed and one on laboratory entry, for a look at them.
TEST_F(AnalysisPageTest, Screenshot)
{
    // Puts the panels into three states for the picture and checks those states by code as well,
    // so that the test does not rest on someone looking at it.
    storeSamples();
    auto page = loadedPage();
    addValues(*page, {"[PNC] Particle number concentration", "[E] Inhalable fraction", "[A] Respirable fraction"});
    QTest::mouseClick(panel(*page, 3)->SB_Close, Qt::LeftButton);
    QTest::mouseClick(panel(*page, 1)->B_Labor, Qt::LeftButton);
    panel(*page, 1)->XE_Lab_Value->setText("0.25");
    QApplication::processEvents();
    // What the picture shows: the laboratory part of panel 1, panel 3 collapsed.
    EXPECT_TRUE(panel(*page, 1)->P_Labor->isVisibleTo(panel(*page, 1)));
    // Asked relative to the panel, so the answer is about the part itself and not about whether
    // the window is on the screen.
    EXPECT_FALSE(panel(*page, 1)->P_Quantitativ->isVisibleTo(panel(*page, 1)));
    EXPECT_FALSE(panel(*page, 2)->isCollapsed());
    EXPECT_TRUE(panel(*page, 3)->isCollapsed());
    const QImage shot = page->grab().toImage();
    // Rejects a picture without content before it is kept for viewing.
    EXPECT_TRUE(testsupport::hasContent(shot));
    EXPECT_TRUE(testsupport::keepPicture(shot, QStringLiteral("analysis_tab.png")));
}

TEST_F(AnalysisPageTest, RawDataPageFrame)
{
    auto page = makePage<kelpo::RawDataPage>("TS_11000", 11000);
    EXPECT_EQ(page->SB_OK_11000->property("tag").toInt(), 80901);
    EXPECT_EQ(page->L_11030->property("tag").toInt(), 11030);
    EXPECT_TRUE(page->PN_LABELS1->isHidden());
    EXPECT_TRUE(page->PN_Labels->isHidden());
    EXPECT_NE(page->Scroll_SampPN_11000->widget(), nullptr);
    // The series has no samples here, so the load must cope with an empty page and the save has
    // nothing to write.
    page->load();
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_11000), kelpo::TabSave::Nothing);
}

} // namespace
