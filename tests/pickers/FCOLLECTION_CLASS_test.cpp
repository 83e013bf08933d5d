/*
 * Checks the picker of collection classes from loading its tree to filling the entry form's
 * fields. The fixture hands the picker a code field, a long-title field and a label, then shows
 * it. On opening, the picker selects the entry whose code the field holds; on OK, Return or a
 * double click it writes code and long title back and closes. Group headings and entries without a
 * long title are refused with message 56, and the window stays open with the fields untouched.
 */
#include "pickers/FCOLLECTION_CLASS.h"

#include "controls/TXEdit.h"
#include "tests/pickers/PickerFixture.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

using testsupport::PickerTest;

class CollectionClassTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        picker.searchState() = {};
        L_3021.setText(QStringLiteral("Collection class"));
        picker.setTarget(PickerTarget{&XE_3021, &M_3021_Longtitle, &L_3021});
        picker.show();
    }

    TFCOLLECTION_CLASS picker;
    kelpo::TXEdit XE_3021;
    QPlainTextEdit M_3021_Longtitle;
    QLabel L_3021;
};

TEST_F(CollectionClassTest, TreeOfShownRows)
{
    // State 1 is a group heading with entries below it, 2 an entry below a heading, and 0 a
    // top-level entry with nothing below it. Entries of state 0 can be chosen just like those of
    // state 2.
    struct Node {
        const char* text;
        int level;
        int state;
        bool expanded;
    };
    // The row not shown in the entry window appears nowhere.
    const Node expected[] = {
        {"Personal sampling", 0, 1, true},
        {"Breathing zone, worn by the worker", 1, 2, false},
        {"Breathing zone, on a lance", 1, 2, false},
        {"Static sampling", 0, 1, true},
        {"Near field", 1, 1, false},
        {"Near field, within 1 m of the source", 2, 2, false},
        {"Near field, 1 m to 3 m from the source", 2, 2, false},
        {"Far field, background", 1, 2, false},
        {"Field blank", 0, 0, false},
    };
    // A wrong count ends the test here, since the loop reads expected[i] for each node of the
    // tree.
    ASSERT_EQ(picker.nodeCount(), int(std::size(expected)));
    for (int i = 0; i < picker.nodeCount(); ++i) {
        SCOPED_TRACE(i);
        const QTreeWidgetItem* n = picker.nodeAt(i);
        EXPECT_EQ(n->text(0), expected[i].text);
        EXPECT_EQ(TfrmStammBaum::levelOf(n), expected[i].level);
        EXPECT_EQ(TfrmStammBaum::stateOf(n), expected[i].state);
        // Only nodes with children are compared; the false given for the others is a filler.
        if (n->childCount() > 0)
            EXPECT_EQ(n->isExpanded(), expected[i].expanded);
    }
    EXPECT_EQ(TfrmStammBaum::valueOf(picker.nodeAt(5)).value, "211");
    EXPECT_EQ(picker.windowTitle(), "Collection class");
    EXPECT_EQ(picker.Label1->text(), "Information");

    // Collapsing closes the level-1 nodes and keeps the selection.
    picker.SB_ExpandClick();
    // Node 6 lies below node 4, "Near field", so collapsing hides the selected node. Its index
    // stays 6 because nodes in closed branches are counted too.
    picker.selectNode(picker.nodeAt(6));
    picker.SB_ColapsClick();
    EXPECT_FALSE(picker.nodeAt(4)->isExpanded());
    EXPECT_TRUE(picker.nodeAt(3)->isExpanded());
    EXPECT_EQ(selectedIndex(picker), 6);
}

TEST_F(CollectionClassTest, TakeOver)
{
    // A row of other master data without a long title.
    exec("INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, "
         "CL_TITLE, CL_SHOW_FIELD, CL_VALID, CL_LANG) VALUES ('14', 14, 2, 1, 'P', 'P4', 'By hand', 1, 0, 1)");
    // SetUp has already shown the picker, so the tree is loaded again to bring in the row just
    // inserted.
    picker.BaumLaden();
    struct Case {
        const char* node;
        const char* code;       // nullptr: refused, the window stays
        const char* longTitle;  // with a refusal: its reason
    };
    const Case cases[] = {
        {"Personal sampling", nullptr, "\"Personal sampling\" is a group heading; choose one of the entries below it."},
        {"Near field", nullptr, "\"Near field\" is a group heading; choose one of the entries below it."},
        {"By hand", nullptr, "\"By hand\" has no long title in the collection classes; an entry is taken over with "
                             "its long title, so the master data need one."},
        {"Near field, within 1 m of the source", "211", "Static sample within 1 m of the emission source"},
        {"Field blank", "30", "Field blank carried with the samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        msgs.clear();
        // Both fields are emptied before show(): a code left by the previous case would preselect
        // its entry, and an old text could pass for a new result. An accepted case closes the
        // window, hence show() in each round.
        XE_3021.clear();
        M_3021_Longtitle.clear();
        picker.show();
        picker.selectNode(nodeByText(picker, QString::fromUtf8(c.node)));
        QTest::keyClick(picker.tv, Qt::Key_Return);
        if (!c.code) {
            ASSERT_EQ(msgs.shown.size(), 1);
            EXPECT_EQ(msgs.shown[0].text, message(56) + " " + c.longTitle);
            EXPECT_TRUE(picker.isVisible());
            EXPECT_EQ(XE_3021.text(), "");
            EXPECT_EQ(M_3021_Longtitle.toPlainText(), "");
        } else {
            EXPECT_TRUE(msgs.shown.isEmpty());
            EXPECT_FALSE(picker.isVisible());
            EXPECT_EQ(XE_3021.text(), c.code);
            EXPECT_EQ(M_3021_Longtitle.toPlainText(), c.longTitle);
        }
    }
}

// Every entry of the demo data that is no group heading can be chosen.
TEST_F(CollectionClassTest, EveryPickableDemoEntryIsTakenOver)
{
    int pickable = 0;
    for (int i = 0; i < picker.nodeCount(); ++i) {
        if (TfrmStammBaum::stateOf(picker.nodeAt(i)) == 1)
            continue;
        const QString code = TfrmStammBaum::valueOf(picker.nodeAt(i)).value;
        SCOPED_TRACE(code.toStdString());
        ++pickable;
        msgs.clear();
        XE_3021.clear();
        picker.show();
        picker.selectNode(picker.nodeAt(i));
        picker.SB_okClick();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(XE_3021.text(), code);
        EXPECT_FALSE(M_3021_Longtitle.toPlainText().isEmpty());
    }
    // Nine nodes less the three headings "Personal sampling", "Static sampling" and "Near field".
    // The count also fails the test if the loop skipped every node.
    EXPECT_EQ(pickable, 6);
}

// The picker opens on the class of the field, or on nothing.
TEST_F(CollectionClassTest, OpensOnTheFieldsOwnValue)
{
    picker.selectNode(nodeByText(picker, "Far field, background"));
    picker.SB_okClick();
    ASSERT_EQ(XE_3021.text(), "22");

    // "Far field, background" was the last choice; with the field empty the window must open with
    // no selection and empty boxes, not on that old entry.
    XE_3021.clear();   // the next sample's empty field
    picker.show();
    EXPECT_EQ(picker.tv->currentItem(), nullptr);
    EXPECT_EQ(picker.eSchl->text(), "");
    EXPECT_EQ(picker.M_bez->toPlainText(), "");
    picker.SB_okClick();
    EXPECT_EQ(msgs.lastText(), message(56));
    EXPECT_TRUE(picker.isVisible());

    // The refusal above left the window open, so it is closed first: the new code is to be picked
    // up on opening.
    picker.hide();
    XE_3021.setText("211");
    picker.show();
    ASSERT_NE(picker.tv->currentItem(), nullptr);
    EXPECT_EQ(picker.tv->currentItem()->text(0), "Near field, within 1 m of the source");
    EXPECT_EQ(picker.eSchl->text(), "211");
    EXPECT_EQ(picker.M_bez->toPlainText(), "Static sample within 1 m of the emission source");
}

TEST_F(CollectionClassTest, BoxesOfTheSelectionAndEsc)
{
    picker.selectNode(nodeByText(picker, "Static sampling"));
    EXPECT_EQ(picker.eSchl->text(), "");
    EXPECT_EQ(picker.M_bez->toPlainText(), "Static sampling");
    EXPECT_EQ(picker.M_info->toPlainText(), "Samples taken at a fixed place.");
    picker.selectNode(nodeByText(picker, "Breathing zone, worn by the worker"));
    EXPECT_EQ(picker.eSchl->text(), "11");
    // lastPosition is the index of the selected node, counted as nodeAt does: this entry is node
    // 1.
    EXPECT_EQ(picker.searchState().lastPosition, 1);
    saveArtifact(&picker, QStringLiteral("collection_class_picker.png"));
    QTest::keyClick(picker.tv, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(XE_3021.text(), "");
    EXPECT_EQ(M_3021_Longtitle.toPlainText(), "");
    EXPECT_TRUE(msgs.shown.isEmpty());
    // A double click acts as OK.
    picker.show();
    // After Esc the field is still empty, so the window opens with nothing selected; the entry
    // must be selected again before currentItem() is passed on.
    picker.selectNode(nodeByText(picker, "Breathing zone, worn by the worker"));
    emit picker.tv->itemDoubleClicked(picker.tv->currentItem(), 0);
    EXPECT_EQ(XE_3021.text(), "11");
}

} // namespace
