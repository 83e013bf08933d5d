// The value panels of the analysis page on the demo database: building from
// the template, stacking by sort number, removing, unit combos, the commit
// and the laboratory calculation.
#include "tests/support/Pictures.h"
#include "entry/pages/ValuePanel.h"
#include "entry/pages/Vid_Panel.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/BasicDataTable.h"
#include "core/ConcentrationCalc.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "pickers/Fchemical_CLASS.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds the value description that the tests hand to add_VID. Colour 0 is the default for panels
// whose colour does not matter to the test.
Tchemical chemical(int code, int sort, const QString& title, int colour = 0)
{
    Tchemical c;
    c.VDE_CODE = code;
    c.VDE_SORT = sort;
    c.VDE_TITEL = title;
    c.VDE_Color = colour;
    return c;
}

// Each test gets a fresh scroll box, a template panel and a TVid_Panel working on both. Tests that
// need other template texts must set them before addThree(), because a panel takes the texts over
// when it is added.
class ValuePanelTest : public testsupport::NdmDbTest {
protected:
    void SetUp() override
    {
        NdmDbTest::SetUp();
        TUebersetzer loader;
        // The message check in the laboratory test compares with entry 68 of this global list, so
        // it has to be filled before a test body runs.
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        sprache_aktuell = sprache_geladen = 1;
        // The two code lists translate between radio positions and stored codes. In list 9026
        // position 0 stands for code 1 and position 1 for code 2; the tests pass the same lists to
        // showRow, commitRow and rows.
        list9026 = kelpo::CodeList(table.BS_SVZ_Bez_liste(9026, 0, 1));
        list9030 = kelpo::CodeList(table.BS_SVZ_Bez_liste(9030, 0, 1));

        box = new QScrollArea;
        box->resize(960, 700);
        tmpl = new TValuePanel(0, nullptr);
        // What the page's loader puts on the template.
        tmpl->RG_Qualitativ->setItems(list9026.texts());
        tmpl->RG_Likeli->setItems(list9030.texts());
        tmpl->L_9032->setText("Value (translated)");
        tmpl->B_Labor->setToolTip("Enter a laboratory value");
        vid = std::make_unique<TVid_Panel>(box, tmpl);
        vid->erzeuge_VID(1);
    }
    void TearDown() override
    {
        // The TVid_Panel was built on the box, so it goes first and cannot meet a deleted box
        // while it is being destroyed.
        vid.reset();
        delete box;
        // The label list and the language numbers are globals that outlive the fixture; they are
        // emptied so that the next test does not inherit them.
        liste_uebersetzungen_90000.clear();
        sprache_aktuell = sprache_geladen = 0;
        NdmDbTest::TearDown();
    }

    // The number is the one in the object name, given in adding order, and not the place on the
    // screen. The result is null once that panel is gone, so callers must not keep asking for
    // deleted numbers.
    TValuePanel* panel(int n) const { return box->findChild<TValuePanel*>(QStringLiteral("P_Value_%1").arg(n)); }

    // Panel names from top to bottom as the scroll box shows them.
    QStringList stack() const
    {
        // isVisible() is true only when the parents are shown too, so this list stays empty until
        // the box has been shown. Each entry joins the object name and the displayed number, as in
        // "P_Value_2#1".
        QList<TValuePanel*> shown;
        for (TValuePanel* p : box->widget()->findChildren<TValuePanel*>())
            if (p->isVisible())
                shown << p;
        // findChildren follows the object tree, not the screen, hence the sort by vertical
        // position.
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        QStringList out;
        for (TValuePanel* p : shown)
            out << p->objectName() + "#" + p->L_lfdnr_9000_VID->text();
        return out;
    }

    // The sort numbers 30, 10 and 20 differ from the adding order on purpose: the panels are named
    // 1, 2, 3 but stand as 2, 3, 1. Only panel 2 gets a method.
    void addThree()
    {
        vid->add_VID(chemical(1011, 30, "Inhalable fraction", 255), nullptr);
        Tmethode m;
        m.AC_SHORT = "GRAV-R";
        m.AC_TITEL = "Respirable dust by filter weighing";
        vid->add_VID(chemical(1012, 10, "Respirable fraction", 32768), &m);
        vid->add_VID(chemical(2010, 20, "Titanium dioxide"), nullptr);
        // Sorting follows the whole batch of adds; the tests do the same after their own adds and
        // deletes before they look at the stack.
        vid->sort_Liste();
        // Without the show and the event round the visibility and position checks would find
        // nothing laid out.
        box->show();
        QApplication::processEvents();
    }

    TBasicDataTable table;
    kelpo::CodeList list9026, list9030;
    QScrollArea* box = nullptr;
    TValuePanel* tmpl = nullptr;
    std::unique_ptr<TVid_Panel> vid;
};

TEST_F(ValuePanelTest, PanelsStackBySortNumberAndKeepTheirNames)
{
    addThree();
    // The part after # is renumbered from the top, while the name keeps the adding number: the
    // panel added second is shown first.
    EXPECT_EQ(stack(), QStringList({"P_Value_2#1", "P_Value_3#2", "P_Value_1#3"}));

    // Numbered names, the "_0" stems keep theirs, the template's texts taken over.
    TValuePanel* p = panel(2);
    ASSERT_TRUE(p);
    for (const char* name : {"P_Titel_VID_2", "L_Value_2", "RG_Qualitativ_2", "XE_9010_2", "M_9011_2",
                             "CB_Labor_Dim_2", "P_Labor_Berechnung2", "L_Time_Dim_02", "L_Volumen_Dim_02",
                             "L_Geteilt_gross_02", "B_Berechnen_2"})
        EXPECT_TRUE(p->findChild<QWidget*>(name)) << name;
    EXPECT_EQ(p->L_9032->text(), "Value (translated)");
    EXPECT_EQ(p->B_Labor->toolTip(), "Enter a laboratory value");
    EXPECT_EQ(p->RG_Qualitativ->Items(), list9026.texts());
    EXPECT_EQ(p->RG_Qualitativ->ItemIndex(), 0);
    EXPECT_EQ(p->RG_Likeli->ItemIndex(), 4);
    EXPECT_EQ(p->XE_9010->text(), "GRAV-R");
    EXPECT_EQ(p->M_9011->toPlainText(), "Respirable dust by filter weighing");
    EXPECT_FALSE(tmpl->isVisible());
    EXPECT_EQ(tmpl->L_9010->property("tag").toInt(), 9010);
    EXPECT_TRUE(p->L_9010->property("tag").isNull()) << "copies carry no tag";

    // Equal sort numbers stay in their adding order.
    vid->add_VID(chemical(1011, 10, "Inhalable again"), nullptr);
    // Panels 2 and 4 now share sort number 10. Panel 4 was added later and therefore lands below
    // panel 2, pushing 3 and 1 down by one.
    vid->sort_Liste();
    QApplication::processEvents();
    EXPECT_EQ(stack(), QStringList({"P_Value_2#1", "P_Value_4#2", "P_Value_3#3", "P_Value_1#4"}));

    // The commit numbers the rows in display order.
    TTem head;
    // The head carries what the rows have in common. Its sample fields must turn up in every row,
    // which the 3 and the 30 at the end of each string below prove.
    head.mST_9001_MID = 7;
    head.mST_9002_MPID = 2;
    head.mST_9003_SID = 3;
    head.mST_9060_VOL = "30";
    head.mST_9061_VOL_UNIT = 140;
    const TTemList rows = vid->rows(head, list9026, list9030);
    // A wrong count ends the test here, before rows[0] is read.
    ASSERT_EQ(rows.size(), 4u);
    QStringList got;
    for (const auto& r : rows)
        got << QStringLiteral("%1:%2:%3:%4:%5").arg(r->mST_9004_VID).arg(r->mST_9021_VDE_CODE).arg(r->mST_9005_SORT)
                   .arg(r->mST_9003_SID).arg(r->mST_9060_VOL);
    // The first number is the display position and not the panel's name: P_Value_4 becomes row 2.
    // The sort numbers are passed on as they are, including the double 10.
    EXPECT_EQ(got, QStringList({"1:1012:10:3:30", "2:1011:10:3:30", "3:2010:20:3:30", "4:1011:30:3:30"}));
    EXPECT_EQ(rows[0]->mST_9011_ANA_METH, 5112) << "method code found by its short title";
    EXPECT_EQ(rows[0]->mST_9026_V_QUA, 1);
    EXPECT_EQ(rows[0]->mST_9022_VDE_PLAIN, "Respirable fraction");
}

TEST_F(ValuePanelTest, DeletingEveryPanelLeavesAnEmptyVisibleBox)
{
    addThree();
    // This order takes the top panel, then the bottom one, then the last that is left, so removal
    // is tried at both ends and on a single panel.
    for (int n : {2, 1, 3}) {
        vid->delete_VID(n);
        vid->sort_Liste();
    }
    QApplication::processEvents();
    EXPECT_TRUE(vid->mListe_Panel.empty());
    EXPECT_TRUE(stack().isEmpty());
    EXPECT_TRUE(box->isVisible());
    // The count falls back to 0, but the naming does not start again: the panel added below is
    // called P_Value_4.
    EXPECT_EQ(vid->mlfdnr, 0);
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Panel 2 is already gone. Deleting an unknown number gives exactly one message, and the check
    // above makes sure that none came from the regular deletes.
    vid->delete_VID(2);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "Fehler!");

    // The next panel goes on with the numbers; the delete button removes it.
    vid->add_VID(chemical(1012, 10, "Respirable fraction"), nullptr);
    vid->sort_Liste();
    QApplication::processEvents();
    EXPECT_EQ(stack(), QStringList({"P_Value_4#1"}));
    // The pointer from panel(4) is used for the click only, because the click removes the very
    // panel the button sits on.
    QTest::mouseClick(panel(4)->SB_Delete_Value, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(stack().isEmpty());
    EXPECT_TRUE(box->isVisible());
}

TEST_F(ValuePanelTest, UnitCombosShowAndCommitTheirCodes)
{
    addThree();
    TValuePanel* p = panel(1);
    EXPECT_EQ(p->CB_Quantitativ_Dim->count(), 3);
    // unitOf gives the code of the chosen unit, not its position in the combo.
    EXPECT_EQ(TValuePanel::unitOf(p->CB_Quantitativ_Dim), 300) << "the list's default";
    EXPECT_EQ(TValuePanel::unitOf(p->CB_Labor_Dim), 603);

    TTem stored;
    stored.mST_9022_VDE_PLAIN = "Inhalable fraction";
    stored.mST_9026_V_QUA = 2;
    stored.mST_9030_LIKELIHOOD = 3;
    stored.mST_9036_UNIT = 162;   // not a unit of this value description
    stored.mST_9047_LIMIT_UNIT = 301;
    stored.mST_9029_QUA_VALUE_UNIT = -1;
    stored.mST_9068_LAB_UNIT = 604;
    stored.mST_9066_LAB_VALUE = "5";
    stored.mST_9028_QUA_VALUE = "1.5";
    // showRow turns codes into positions through the lists: code 2 of list 9026 selects position
    // 1, code 3 of list 9030 position 2.
    p->showRow(stored, list9026, list9030);
    // Unit 162 is not in the combo, so nothing is selected rather than a wrong unit being shown.
    EXPECT_EQ(p->CB_Quantitativ_Dim->currentIndex(), -1);
    EXPECT_EQ(p->CB_Nachweis_Dim->currentText(), "ug/m3");
    EXPECT_EQ(p->RG_Qualitativ->ItemIndex(), 1);
    EXPECT_EQ(p->RG_Likeli->ItemIndex(), 2);
    EXPECT_TRUE(p->P_Qualitativ->isVisible());
    EXPECT_FALSE(p->P_Quantitativ->isVisible());
    EXPECT_EQ(p->B_Labor->palette().color(QPalette::ButtonText), TValuePanel::labDoneColour());

    // Committing into a new row makes sure that every value checked below comes from the panel and
    // not from the stored row.
    TTem row;
    p->commitRow(row, list9026, list9030);
    // An empty combo commits -1, so the unknown 162 is not carried through.
    EXPECT_EQ(row.mST_9036_UNIT, -1);
    EXPECT_EQ(row.mST_9029_QUA_VALUE_UNIT, -1);
    EXPECT_EQ(row.mST_9047_LIMIT_UNIT, 301);
    EXPECT_EQ(row.mST_9068_LAB_UNIT, 604);
    EXPECT_EQ(row.mST_9026_V_QUA, 2);
    EXPECT_EQ(row.mST_9030_LIKELIHOOD, 3);
    EXPECT_EQ(row.mST_9028_QUA_VALUE, "1.5");
    EXPECT_EQ(row.mST_9067_LAB_VALUE_STR, "5");

    // The same row is used again: 301, 2 and 3 from the first commit have to be overwritten with
    // -1 when nothing is chosen, not left standing.
    p->RG_Qualitativ->setItemIndex(-1);
    p->RG_Likeli->setItemIndex(-1);
    p->CB_Nachweis_Dim->setCurrentIndex(-1);
    p->commitRow(row, list9026, list9030);
    EXPECT_EQ(row.mST_9047_LIMIT_UNIT, -1);
    EXPECT_EQ(row.mST_9026_V_QUA, -1);
    EXPECT_EQ(row.mST_9030_LIKELIHOOD, -1);
}

TEST_F(ValuePanelTest, LaboratoryCalculationOnThePanel)
{
    // These texts must be on the template before addThree(), since the panels copy them when they
    // are added.
    tmpl->L_Volumen_Value->setText("1.5");
    tmpl->L_Time_Value->setText("0.5");
    addThree();
    TValuePanel* p = panel(3);   // titanium dioxide, shown second
    QTest::mouseClick(p->B_Labor, Qt::LeftButton);
    EXPECT_TRUE(p->P_Labor->isVisible());
    EXPECT_FALSE(p->P_Quantitativ->isVisible());
    EXPECT_EQ(p->L_Volumen_Value->text(), "1.5");

    // 3,000,000 mg are 3 kg; over 1.5 l/h for half an hour.
    p->XE_Lab_Value->setText("3000000");
    TValuePanel::selectUnit(p->CB_Labor_Dim, 603);
    // The divisor is 1.5 * 0.5 = 0.75, and 3 / 0.75 gives 4. The click also selects the unit that
    // belongs to the result and switches from the laboratory part back to the value part.
    QTest::mouseClick(p->B_Berechnen, Qt::LeftButton);
    EXPECT_TRUE(p->P_Quantitativ->isVisible());
    EXPECT_FALSE(p->P_Labor->isVisible());
    EXPECT_EQ(p->XE_Quantitativ->text(), "4");
    EXPECT_EQ(TValuePanel::unitOf(p->CB_Quantitativ_Dim), 452);
    EXPECT_EQ(p->B_Labor->palette().color(QPalette::ButtonText), TValuePanel::labDoneColour());
    EXPECT_TRUE(msgs.shown.isEmpty());

    // No laboratory unit: no value, no message.
    p->XE_Quantitativ->clear();
    // The value was cleared just before, so an empty field afterwards shows that the calculation
    // wrote nothing. The button loses its done colour as well.
    p->CB_Labor_Dim->setCurrentIndex(-1);
    p->B_BerechnenClick();
    EXPECT_TRUE(p->XE_Quantitativ->text().isEmpty());
    EXPECT_NE(p->B_Labor->palette().color(QPalette::ButtonText), TValuePanel::labDoneColour());
    EXPECT_TRUE(msgs.shown.isEmpty());

    // A flow of 0 tells why nothing comes.
    TValuePanel::selectUnit(p->CB_Labor_Dim, 603);
    // The unit is back in place, which leaves the zero flow as the only reason for the missing
    // result.
    p->L_Volumen_Value->setText("0.0");
    p->B_BerechnenClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), liste_uebersetzungen_90000.value(68).text);
    // A missing entry 68 would be an empty text and could match an empty message, so the text
    // itself is checked too.
    EXPECT_FALSE(msgs.lastText().isEmpty());
    EXPECT_TRUE(p->XE_Quantitativ->text().isEmpty());

    // Unit 500 converts into itself: the flow counts in millionths, unit 511.
    EXPECT_DOUBLE_EQ(TTem::getStandard(500, 2.0), 2.0);
    // 1000000 millionths are a flow of 1; over 2 hours that makes 2, and 2 / 2 gives 1.
    const auto r = TConcentrationCalc::calculate("2", 500, "1000000", "2");
    EXPECT_EQ(r.value, "1");
    EXPECT_EQ(r.unit, 511);
}

TEST_F(ValuePanelTest, CollapseAndExpand)
{
    addThree();
    // Widgets created under a box that is already shown stay hidden until someone shows them, so
    // closeAll can only become visible through the calls below. The box owns both buttons.
    auto* openAll = new QToolButton(box);
    auto* closeAll = new QToolButton(box);
    TValuePanel* p = panel(1);
    // Taken before the first click, as the yardstick for the height after reopening.
    const int full = p->height();
    QTest::mouseClick(p->SB_Close, Qt::LeftButton);
    EXPECT_TRUE(p->isCollapsed());
    EXPECT_EQ(p->height(), p->P_Titel_VID->height() + 2);
    EXPECT_TRUE(p->SB_Open->isVisible());
    QTest::mouseClick(p->SB_Open, Qt::LeftButton);
    EXPECT_EQ(p->height(), full);

    vid->SB_Close_AllClick(openAll, closeAll);
    EXPECT_TRUE(panel(2)->isCollapsed() && panel(3)->isCollapsed());
    vid->SB_Open_AllClick(openAll, closeAll);
    EXPECT_FALSE(panel(2)->isCollapsed());
    EXPECT_TRUE(closeAll->isVisible());
    EXPECT_FALSE(openAll->isVisible());
    EXPECT_FALSE(tmpl->isVisible());
}

// Three panels, one collapsed and one on laboratory entry, for a look at them.
TEST_F(ValuePanelTest, Screenshot)
{
    const auto labels = TConcentrationCalc::flowLabels("30", 140, "01:30:00", table, 1);
    // As in the calculation test, the labels go on the template before the panels are built from
    // it.
    tmpl->L_Volumen_Value->setText(labels.flow);
    tmpl->L_Volumen_Dim->setText(labels.unit);
    tmpl->L_Time_Value->setText(labels.hours);
    addThree();
    box->resize(940, 560);
    panel(3)->collapse();
    panel(1)->B_LaborClick();
    panel(1)->XE_Lab_Value->setText("0.25");
    QApplication::processEvents();
    // What the picture shows: the laboratory part of panel 1, panel 2 as it
    // came with the template's labels, panel 3 collapsed.
    EXPECT_TRUE(panel(1)->P_Labor->isVisibleTo(panel(1)));
    EXPECT_FALSE(panel(1)->P_Quantitativ->isVisibleTo(panel(1)));
    EXPECT_FALSE(panel(2)->isCollapsed());
    EXPECT_EQ(panel(2)->L_Volumen_Value->text(), labels.flow);
    EXPECT_TRUE(panel(3)->isCollapsed());
    // grab() renders the box into a pixmap, so the picture has the size set by the resize above.
    const QImage shot = box->grab().toImage();
    EXPECT_TRUE(testsupport::hasContent(shot));
    EXPECT_TRUE(testsupport::keepPicture(shot, QStringLiteral("value_panels.png")));
}

} // namespace
