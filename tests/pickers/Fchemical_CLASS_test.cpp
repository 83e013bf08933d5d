/*
 * Drives the value description picker from opening to result: entries are ticked in the tree, one
 * method is picked in the grid, and OK or Esc closes the window. The fixture opens the picker on
 * the demo database with a caption label as its target, so a test body starts with a visible,
 * loaded window. The outcome is read from two pointers of the picker, liste_chemical for the
 * ticked entries and methode for the method. Neither outlives the next result, so a test has to
 * check them before it goes on to another opening.
 */
#include "pickers/Fchemical_CLASS.h"

#include "tests/pickers/PickerFixture.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using testsupport::PickerTest;

class ValueDescriptionTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        // The search state belongs to the picker class, not to this object, so a term left by an
        // earlier test would still be there without the reset.
        picker.searchState() = {};
        L_9010_0.setText(QStringLiteral("Analytical method"));
        picker.setTarget(PickerTarget{nullptr, nullptr, &L_9010_0});
        picker.show();
    }
    void tick(const char* text) { nodeByText(picker, QString::fromUtf8(text))->setCheckState(0, Qt::Checked); }
    // Finds the row by the RID in column 3 among the rows the filter has left. setCurrentCell()
    // does not emit cellClicked(), so the click is emitted by hand.
    void chooseMethod(const QString& rid)
    {
        for (int r = 0; r < picker.DBGrid_analytic->rowCount(); ++r)
            if (picker.DBGrid_analytic->item(r, 3)->text() == rid) {
                picker.DBGrid_analytic->setCurrentCell(r, 0);
                emit picker.DBGrid_analytic->cellClicked(r, 0);
                return;
            }
        ADD_FAILURE() << "no method " << rid.toStdString();
    }

    TFchemical_CLASS picker;
    QLabel L_9010_0;
};

TEST_F(ValueDescriptionTest, TreeWithTickableEntries)
{
    const QStringList expected{
        "0|Particle measures",
        "1|Mass concentrations",
        "2|[E] Inhalable fraction",
        "2|[A] Respirable fraction",
        "1|Number concentrations",
        "2|[PNC] Particle number concentration",
        "0|Substances",
        "1|Titanium dioxide",
    };
    EXPECT_EQ(nodes(picker), expected);
    // State 0 is a heading without a check box, 2 an unticked entry and 3 a ticked one.
    EXPECT_EQ(TfrmStammBaum::stateOf(picker.nodeAt(1)), 0);
    EXPECT_EQ(TfrmStammBaum::stateOf(picker.nodeAt(2)), 2);
    EXPECT_EQ(picker.L_AC->text(), "Analytical method for all selected value description");
    // All valid methods of the language are offered at once.
    EXPECT_EQ(picker.DBGrid_analytic->rowCount(), 5);
    // Without long title the title is shown.
    picker.selectNode(picker.nodeAt(3));
    EXPECT_EQ(picker.M_bez_long->toPlainText(), "Respirable fraction");
    EXPECT_EQ(picker.BearbPan->palette().color(QPalette::Window), QColor(0, 128, 0));
    saveArtifact(&picker, QStringLiteral("value_description_picker.png"));
}

TEST_F(ValueDescriptionTest, TicksAndOneMethod)
{
    // Nothing ticked: message 56, the window stays.
    picker.SB_okClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, message(56));
    EXPECT_TRUE(picker.isVisible());

    // Ticked against the tree order: [PNC] stands below [E], yet [E] comes first in the result
    // list.
    tick("[PNC] Particle number concentration");
    tick("[E] Inhalable fraction");
    QTest::keyClicks(picker.E_short_tit_find, "grav");
    ASSERT_EQ(picker.DBGrid_analytic->rowCount(), 2);
    chooseMethod(QStringLiteral("AC112"));
    EXPECT_EQ(picker.E_short_tit_ac->text(), "GRAV-R");
    QTest::keyClick(picker.tv, Qt::Key_Return);
    EXPECT_FALSE(picker.isVisible());
    ASSERT_NE(picker.liste_chemical, nullptr);
    ASSERT_EQ(picker.liste_chemical->size(), 2);   // in tree order
    const Tchemical& first = picker.liste_chemical->at(0);
    EXPECT_EQ(first.VDE_RID, "VDE111");
    EXPECT_EQ(first.VDE_CODE, 1011);
    EXPECT_EQ(first.VDE_SORT, 30);
    EXPECT_EQ(first.VDE_Color, 255);
    EXPECT_EQ(first.VDE_TITEL, "[E] Inhalable fraction");
    EXPECT_EQ(picker.liste_chemical->at(1).VDE_RID, "VDE121");
    ASSERT_NE(picker.methode, nullptr);
    EXPECT_EQ(picker.methode->AC_RID, "AC112");
    EXPECT_EQ(picker.methode->AC_TITEL, "Respirable dust by filter weighing");

    // The next opening has no ticks and no method; OK with a tick gives no method.
    picker.show();
    for (int i = 0; i < picker.nodeCount(); ++i)
        EXPECT_NE(TfrmStammBaum::stateOf(picker.nodeAt(i)), 3);
    EXPECT_EQ(picker.E_short_tit_find->text(), "");
    tick("Titanium dioxide");
    picker.SB_okClick();
    // AC112 was picked in the opening before, so a method carried over would show here.
    EXPECT_EQ(picker.methode, nullptr);
    ASSERT_EQ(picker.liste_chemical->size(), 1);
    EXPECT_EQ(picker.liste_chemical->at(0).VDE_TITEL, "Titanium dioxide");

    // Esc leaves no result.
    picker.show();
    tick("[A] Respirable fraction");
    QTest::keyClick(picker.tv, Qt::Key_Escape);
    // The list of the previous OK is gone too: the pointer is null, not an empty list.
    EXPECT_EQ(picker.liste_chemical, nullptr);
    EXPECT_EQ(picker.methode, nullptr);
}

TEST_F(ValueDescriptionTest, ColourByCode)
{
    EXPECT_EQ(picker.getcolorbycode(1021), 16711680);
    EXPECT_EQ(picker.getcolorbycode(4711), 0);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

} // namespace
