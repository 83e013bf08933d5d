// The shared tree picker, driven through the economic-activity and the
// occupation pickers on the demo trees.
#include "controls/TXEdit.h"
#include "pickers/FCOLLECTION_CLASS.h"
#include "pickers/Fchemical_CLASS.h"
#include "pickers/fSVZ_ACTIVITY_CLASS_Baum.h"
#include "pickers/fSVZisco_Baum.h"
#include "pickers/fSVZnace_Baum.h"
#include "tests/pickers/PickerFixture.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

namespace {

using testsupport::PickerTest;

class TreePickerTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        picker.searchState() = {};
        XE_1023.setObjectName(QStringLiteral("XE_1023"));
        picker.setTarget(PickerTarget{&XE_1023, &M_1023, nullptr});
    }

    void open()
    {
        picker.show();
        ASSERT_GT(picker.nodeCount(), 0);
    }

    TfSVZnace_Baum picker;
    kelpo::TXEdit XE_1023;
    QPlainTextEdit M_1023;
};

// Pre-order of the demo NACE tree.
const char* const kNace[] = {
    "0|C Manufacturing",
    "1|23 Manufacture of other non-metallic mineral products",
    "2|23.5 Manufacture of cement, lime and plaster",
    "3|23.51 Manufacture of cement",
    "3|23.52 Manufacture of lime and plaster",
    "2|23.6 Manufacture of articles of concrete, cement and plaster",
    "3|23.61 Manufacture of concrete products for construction purposes",
    "0|F Construction",
    "1|43 Specialised construction activities",
    "2|43.3 Building completion and finishing",
    "3|43.31 Plastering",
    "3|43.34 Painting and glazing",
};

TEST_F(TreePickerTest, OneNodePerRowAtTheChangedLevel)
{
    // Rows that are not valid or of another language stay out; codes are
    // trimmed in the node text; two rows equal down to the group give two
    // class nodes.
    exec("INSERT INTO NACE2 VALUES ('G', NULL, NULL, NULL, 'Old section', 1, 1)");
    exec("INSERT INTO NACE2 VALUES ('H', NULL, NULL, NULL, 'Other language', 0, 2)");
    exec("INSERT INTO NACE2 VALUES ('J', NULL, NULL, NULL, 'Information', 0, 1)");
    exec("INSERT INTO NACE2 VALUES ('J', ' 58 ', NULL, NULL, 'Publishing', 0, 1)");
    exec("INSERT INTO NACE2 VALUES ('J', ' 58 ', '58.1', NULL, 'Books', 0, 1)");
    exec("INSERT INTO NACE2 VALUES ('J', ' 58 ', '58.1', '58.11', 'Book publishing', 0, 1)");
    exec("INSERT INTO NACE2 VALUES ('J', ' 58 ', '58.1', '58.11', 'Book publishing, again', 0, 1)");
    open();
    QStringList expected;
    for (const char* n : kNace)
        expected << QString::fromUtf8(n);
    expected << "0|J Information" << "1|58 Publishing" << "2|58.1 Books" << "3|58.11 Book publishing"
             << "3|58.11 Book publishing, again";
    EXPECT_EQ(nodes(picker), expected);
    EXPECT_EQ(picker.windowTitle(), "Economic activity");
    // Translated at the first activation.
    EXPECT_EQ(picker.L_Schl->text(), "Key");
    EXPECT_EQ(picker.SB_ok->toolTip(), liste_uebersetzungen_80000[911].helptext);
}

TEST_F(TreePickerTest, LoadedOncePerRun)
{
    open();
    picker.selectNode(picker.nodeAt(3));
    picker.SB_okClick();
    exec("INSERT INTO NACE2 VALUES ('Z', NULL, NULL, NULL, 'Late row', 0, 1)");
    picker.show();
    EXPECT_EQ(picker.nodeCount(), 12);
    // The selection and the boxes are kept between openings.
    EXPECT_EQ(selectedIndex(picker), 3);
    EXPECT_EQ(picker.eSchl->text(), "23.51");
}

struct SearchCase {
    const char* name;
    int selectFirst;          // node selected before, -1: a fresh picker
    enum { New, Down, Up } command;
    std::optional<QString> typed;   // answer of the prompt (none: no prompt expected)
    int found;                // selected node afterwards, -1: the not-found box
};

TEST_F(TreePickerTest, Searches)
{
    const SearchCase cases[] = {
        // A fresh picker starts at node 1 and never tests node 0.
        {"fresh new search skips node 0", -1, SearchCase::New, QStringLiteral("Manufacturing"), -1},
        {"fresh new search", -1, SearchCase::New, QStringLiteral("manufactur"), 1},
        {"letter case ignored", -1, SearchCase::New, QStringLiteral("PLASTER"), 2},
        {"after node 0 no wrap either", 0, SearchCase::New, QStringLiteral("Manufacturing"), -1},
        {"second pass from the top", 9, SearchCase::New, QStringLiteral("cement"), 2},
        {"from the last node finds it again", 11, SearchCase::New, QStringLiteral("glazing"), 11},
        {"a code matches", 0, SearchCase::New, QStringLiteral("43.3"), 9},
        {"down past the last node goes on from the top", 11, SearchCase::Down, QStringLiteral("cement"), 2},
        {"down finds the one match again", 1, SearchCase::Down, QStringLiteral("metal"), 1},
        {"down, nowhere", 3, SearchCase::Down, QStringLiteral("metals"), -1},
        {"down", 3, SearchCase::Down, QStringLiteral("cement"), 5},
        {"up from node 1 starts at node 0", 1, SearchCase::Up, QStringLiteral("manufacturing"), 0},
        {"up", 9, SearchCase::Up, QStringLiteral("cement"), 5},
        {"up, no wrap", 2, SearchCase::Up, QStringLiteral("plastering"), -1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        picker.searchState() = {};
        msgs.clear();
        picker.tv->setCurrentItem(nullptr);
        open();
        if (c.selectFirst >= 0)
            picker.selectNode(picker.nodeAt(c.selectFirst));
        const int before = picker.searchState().lastPosition;
        msgs.queueInput(c.typed);
        switch (c.command) {
        case SearchCase::New: QTest::mouseClick(picker.SB_suchen, Qt::LeftButton); break;
        case SearchCase::Down: picker.SB_SuchUntenClick(); break;
        case SearchCase::Up: picker.SB_SuchObenClick(); break;
        }
        ASSERT_EQ(msgs.inputsAsked.size(), 1);
        const int caption = c.command == SearchCase::New ? 16 : c.command == SearchCase::Down ? 20 : 19;
        EXPECT_EQ(msgs.inputsAsked[0].caption, message(caption));
        EXPECT_EQ(msgs.inputsAsked[0].text, message(17));
        if (c.found >= 0) {
            EXPECT_TRUE(msgs.shown.isEmpty());
            EXPECT_EQ(selectedIndex(picker), c.found);
            EXPECT_EQ(picker.searchState().lastPosition, c.found);
        } else {
            ASSERT_EQ(msgs.shown.size(), 1);
            EXPECT_EQ(msgs.shown[0].text, "<" + *c.typed + "> " + message(18));
            EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
            EXPECT_EQ(picker.searchState().lastPosition, before);
        }
        picker.hide();
    }
}

TEST_F(TreePickerTest, DownAndUpReuseTheTerm)
{
    open();
    msgs.queueInput(QStringLiteral("cement"));
    picker.SB_suchenClick();
    EXPECT_EQ(selectedIndex(picker), 2);
    picker.SB_SuchUntenClick();
    EXPECT_EQ(selectedIndex(picker), 3);
    picker.SB_SuchUntenClick();
    EXPECT_EQ(selectedIndex(picker), 5);
    picker.SB_SuchObenClick();
    EXPECT_EQ(selectedIndex(picker), 3);
    EXPECT_EQ(msgs.inputsAsked.size(), 1);
    // The new search always asks, pre-filled with the term; a cancelled
    // prompt searches nothing and keeps the term.
    picker.SB_suchenClick();
    ASSERT_EQ(msgs.inputsAsked.size(), 2);
    EXPECT_EQ(msgs.inputsAsked[1].buttons.value(0), "cement");
    EXPECT_EQ(selectedIndex(picker), 3);
    EXPECT_EQ(picker.searchState().term, "cement");
    // The state belongs to the class: another window of it goes on from there.
    TfSVZnace_Baum second;
    second.show();
    second.SB_SuchUntenClick();
    EXPECT_EQ(selectedIndex(second), 5);
    EXPECT_EQ(msgs.inputsAsked.size(), 2);
}

TEST_F(TreePickerTest, EmptyTreeSearchesExpandsAndCollapsesNothing)
{
    sprache_geladen = 7;   // a language without rows
    picker.show();
    ASSERT_EQ(picker.nodeCount(), 0);
    picker.searchState().term = QStringLiteral("x");
    picker.SB_suchenClick();
    picker.SB_SuchUntenClick();
    picker.SB_SuchObenClick();
    picker.SB_ExpandClick();
    picker.SB_ColapsClick();
    EXPECT_TRUE(msgs.inputsAsked.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(picker.searchState().lastPosition, 0);
}

TEST_F(TreePickerTest, ExpandAndCollapseSelectNodeZero)
{
    open();
    picker.selectNode(picker.nodeAt(10));
    picker.SB_ColapsClick();
    EXPECT_FALSE(picker.nodeAt(0)->isExpanded());
    EXPECT_EQ(selectedIndex(picker), 0);
    EXPECT_EQ(picker.eSchl->text(), "C");
    EXPECT_EQ(picker.eBez->text(), "Manufacturing");
    picker.selectNode(picker.nodeAt(7));
    picker.SB_ExpandClick();
    for (int i = 0; i < picker.nodeCount(); ++i)
        EXPECT_TRUE(picker.nodeAt(i)->isExpanded() || picker.nodeAt(i)->childCount() == 0);
    EXPECT_EQ(selectedIndex(picker), 0);
}

TEST_F(TreePickerTest, OkWritesKeyAndTitle)
{
    open();
    picker.selectNode(picker.nodeAt(10));
    EXPECT_EQ(picker.eSchl->text(), "43.31");
    EXPECT_EQ(picker.eBez->text(), "Plastering");
    picker.eBez->setText(QStringLiteral("Plastering, indoor"));   // an edited title is taken as it stands
    QTest::mouseClick(picker.SB_ok, Qt::LeftButton);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(XE_1023.text(), "43.31");
    EXPECT_EQ(M_1023.toPlainText(), "Plastering, indoor");

    // Reopened, Enter writes the same entry again.
    XE_1023.clear();
    picker.show();
    QTest::keyClick(picker.tv, Qt::Key_Return);
    EXPECT_EQ(XE_1023.text(), "43.31");
    EXPECT_FALSE(picker.isVisible());

    // An empty title writes nothing and closes; Esc and Cancel write nothing.
    XE_1023.clear();
    M_1023.clear();
    picker.show();
    picker.eBez->clear();
    picker.SB_okClick();
    EXPECT_FALSE(picker.isVisible());
    picker.show();
    picker.selectNode(picker.nodeAt(3));
    QTest::keyClick(picker.eBez, Qt::Key_Escape);   // seen by the window from any control
    EXPECT_FALSE(picker.isVisible());
    picker.show();
    QTest::mouseClick(picker.SB_abbruch, Qt::LeftButton);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(XE_1023.text(), "");
    EXPECT_EQ(M_1023.toPlainText(), "");
}

TEST_F(TreePickerTest, DatabaseErrorLeavesTheTreeEmptyAndRetries)
{
    exec("DROP TABLE NACE2");
    picker.show();
    EXPECT_EQ(picker.nodeCount(), 0);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("database-error: \r\r"));
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_FALSE(NDM->IBTransaction_svz.active());
    picker.hide();
    picker.show();
    EXPECT_EQ(msgs.shown.size(), 2);   // the next opening tries again
}

class OccupationPickerTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        picker.searchState() = {};
        picker.setTarget(PickerTarget{&XE_8022, &M_8022, nullptr});
        picker.show();
    }
    TfSVZisco_Baum picker;
    kelpo::TXEdit XE_8022;
    QPlainTextEdit M_8022;
};

TEST_F(OccupationPickerTest, DetailsOfTheChosenOccupation)
{
    ASSERT_EQ(picker.nodeCount(), 10);
    picker.selectNode(nodeByText(picker, "7123 Plasterers"));
    EXPECT_EQ(picker.eSchl->text(), "7123");
    EXPECT_EQ(picker.M_def->toPlainText().left(10), "Plasterers");
    EXPECT_EQ(picker.M_inc_oc->toPlainText(), "Fibrous plasterer; stucco worker");
    EXPECT_EQ(picker.M_NOTES->toPlainText(), "Demo text.");
    // A group node is no occupation: the memos keep their texts.
    picker.selectNode(nodeByText(picker, "713 Painters, building structure cleaners and related trades workers"));
    EXPECT_EQ(picker.eSchl->text(), "713");
    EXPECT_EQ(picker.M_inc_oc->toPlainText(), "Fibrous plasterer; stucco worker");
    EXPECT_EQ(picker.searchState().lastPosition, 4);
    picker.selectNode(nodeByText(picker, "7131 Painters and related workers"));
    EXPECT_EQ(picker.M_EXCLUDE_OCCU->toPlainText(), "Vehicle painter");
    EXPECT_EQ(picker.M_NOTES->toPlainText(), "");
    // The key box is editable here, and OK takes what it holds.
    picker.eSchl->setText(QStringLiteral("7132"));
    picker.SB_okClick();
    EXPECT_EQ(XE_8022.text(), "7132");
    EXPECT_EQ(M_8022.toPlainText(), "Painters and related workers");
}

// Every picker, whoever loaded its tree first (the entry window loads the
// activity-class and method trees without the dialog): the texts of the
// texts table on its labels and in its title, Esc and Enter as each picker
// takes them.
class PickerTextsTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        // Mark the texts so that a design text cannot pass for a translated one.
        exec("UPDATE N_FELDNAMEN SET FN_IDENTIFIER = '<' || FN_IDENTIFIER || '>' WHERE FN_LANGUAGE = 1 AND "
             "FN_FELD IN (80039, 80040, 80043, 80050, 80111, 80117, 1023, 8022, 5041, 5042, 5045, 5046, 5047, "
             "3021, 9010)");
        TUebersetzer loader;
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        caption.setText(QStringLiteral("Caption of the caller"));
    }

    struct Picker {
        const char* name;
        std::function<TfrmStammBaum*()> make;
        const char* title;
        std::vector<std::pair<const char*, const char*>> labels;   // object name, text
        bool keyPreview;
        const char* box;   // a control other than the tree
    };
    static std::vector<Picker> pickers()
    {
        return {
            {"NACE", [] { return new TfSVZnace_Baum; }, "<Economic activity>",
             {{"L_Schl", "<Key>"}, {"L_Bez", "<Title>"}}, true, "eBez"},
            {"ISCO", [] { return new TfSVZisco_Baum; }, "<Occupation>",
             {{"L_schl", "<Key>"}, {"L_bez", "<Title>"}, {"L_DEFINITION", "<Definition>"}}, true, "eBez"},
            {"activity class", [] { return new TfSVZ_ACTIVITY_CLASS_Baum; }, "<Activity class>",
             {{"L_schl", "<Key>"}, {"L_5042", "<Source domain>"}, {"L_5046", "<Class>"}, {"L_5047", "<Subclass>"},
              {"L_5045", "<Physical state>"}, {"Label1", "<Examples>"}},
             true, "M_bez"},
            {"collection class", [] { return new TFCOLLECTION_CLASS; }, "<Collection class>",
             {{"L_schl", "<Key>"}, {"Label1", "<Information>"}}, false, "M_bez"},
            {"method", [] { return new TFANALYTICAL_CLASS; }, "<Analytical method>",
             {{"L_short_tit", "<Short title>"}, {"L_Search", "Search (Ctrl+F) by <short title>"}}, false,
             "E_short_tit_find"},
            {"value description", [] { return new TFchemical_CLASS; }, "Value description",
             {{"L_bez", "<Title>"}, {"Label1", "<Information>"},
              {"L_AC", "Caption of the caller for all selected value description"}},
             false, "E_short_tit_find"},
        };
    }
    std::unique_ptr<TfrmStammBaum> open(const Picker& p)
    {
        std::unique_ptr<TfrmStammBaum> w(p.make());
        w->searchState() = {};
        w->setTarget(PickerTarget{nullptr, nullptr, &caption});
        w->BaumLaden();   // as the entry window does before any dialog
        w->show();
        return w;
    }

    QLabel caption;
};

TEST_F(PickerTextsTest, TitleAndLabelsFromTheTexts)
{
    for (const Picker& p : pickers()) {
        SCOPED_TRACE(p.name);
        auto w = open(p);
        EXPECT_GT(w->nodeCount(), 0);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(p.title));
        for (const auto& [name, text] : p.labels) {
            auto* l = w->findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(l, nullptr) << name;
            EXPECT_EQ(l->text(), QString::fromUtf8(text)) << name;
        }
    }
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Without a text the title is the caller's caption, without that the
    // picker's own name for it; never the table's name.
    exec("DELETE FROM N_FELDNAMEN WHERE FN_FELD IN (1023, 9010)");
    for (const Picker& p : {pickers()[0], pickers()[4]}) {
        SCOPED_TRACE(p.name);
        auto w = open(p);
        EXPECT_EQ(w->windowTitle(), "Caption of the caller");
        caption.clear();
        w->hide();
        w->show();
        EXPECT_EQ(w->windowTitle(), p.name == std::string("NACE") ? "Economic activity" : "Analytical method");
        caption.setText(QStringLiteral("Caption of the caller"));
    }
}

TEST_F(PickerTextsTest, EscAndEnter)
{
    // With key preview the window takes Esc and Enter from every control
    // (Enter is OK, which closes); otherwise only from the tree, and a box
    // keeps the window open.
    for (const Picker& p : pickers()) {
        auto focusBox = [](TfrmStammBaum& w, const char* name) { return w.findChild<QWidget*>(QLatin1String(name)); };
        for (const char* where : {"tv", p.box}) {
            for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
                SCOPED_TRACE(std::string(p.name) + " " + where + (key == Qt::Key_Escape ? " Esc" : " Enter"));
                auto w = open(p);
                QWidget* target = focusBox(*w, where);
                ASSERT_NE(target, nullptr);
                const bool fromTree = target == w->tv;
                if (fromTree && key == Qt::Key_Return && !p.keyPreview)
                    continue;   // OK of these pickers is tested with each of them
                msgs.clear();
                target->setFocus();
                QTest::keyClick(target, Qt::Key(key));
                EXPECT_EQ(w->isVisible(), !p.keyPreview && !fromTree);
                EXPECT_TRUE(msgs.shown.isEmpty());
            }
        }
    }
}

TEST_F(PickerTextsTest, SpaceTicksTheFocusedEntry)
{
    TFchemical_CLASS w;
    w.setTarget(PickerTarget{nullptr, nullptr, &caption});
    w.show();
    w.tv->expandAll();
    QTreeWidgetItem* focused = nodeByText(w, "[E] Inhalable fraction");
    QTreeWidgetItem* underMouse = nodeByText(w, "[A] Respirable fraction");
    w.tv->setFocus();
    w.selectNode(focused);
    QTest::mouseMove(w.tv->viewport(), w.tv->visualItemRect(underMouse).center());
    QTest::keyClick(w.tv, Qt::Key_Space);
    EXPECT_EQ(TfrmStammBaum::stateOf(focused), 3);
    EXPECT_EQ(TfrmStammBaum::stateOf(underMouse), 2);
    QTest::keyClick(w.tv, Qt::Key_Space);
    EXPECT_EQ(TfrmStammBaum::stateOf(focused), 2);
    // An entry without a check box is not ticked.
    w.selectNode(nodeByText(w, "Mass concentrations"));
    QTest::keyClick(w.tv, Qt::Key_Space);
    EXPECT_EQ(TfrmStammBaum::stateOf(w.tv->currentItem()), 0);
    EXPECT_TRUE(w.isVisible());
}

} // namespace
