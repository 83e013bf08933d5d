/*
 * Builds small widget, panel and menu trees whose objects carry a "tag" property, translates them
 * and compares captions, hints, fonts and reported messages. Texts come from two lists filled by
 * loadLists: one for the form's group, such as 700, and one for group 80000. They must be loaded
 * before translateControls, translatePanel or translateMenu runs, with the same group number. The
 * lists and the translation hooks are state shared with the translation, so tests clear or set
 * them to steer it. A separate test checks how tagOf finds the number on widgets, actions and
 * menus.
 */
#include "controls/TranslateControls.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/Messenger.h"
#include "tests/core/TextsFixture.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Must match the reported message letter for letter: missing(750) is "Tag=750 non-existent".
QString missing(int tag)
{
    return QStringLiteral("Tag=%1 non-existent").arg(tag);
}

// Keeps the order of the messages, so comparing with a list checks their sequence and number as
// well as their wording.
QStringList shownTexts(const kelpo::ScriptedMessenger& m)
{
    QStringList out;
    for (const auto& r : m.shown)
        out << r.text;
    return out;
}

// The parent owns the result. Pass nullptr for a page that a tab or stacked widget takes over when
// it is added.
template <class W>
W* tagged(QWidget* parent, const char* name, int tag)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setProperty("tag", tag);
    return w;
}

// The translation's hooks start and end unset.
class TranslateTest : public textsdb::TextsTest {
protected:
    // The base fixture is set up first; clearing the hooks afterwards gives the test body empty
    // ones whatever ran before.
    void SetUp() override
    {
        TextsTest::SetUp();
        kelpo::translationHooks() = {};
    }
    // Tests install lambdas that capture their locals by reference. Those locals are gone by now,
    // so the hooks must be emptied before anything could call them.
    void TearDown() override
    {
        kelpo::translationHooks() = {};
        TextsTest::TearDown();
    }
};

TEST_F(TranslateTest, LabelsByTagInsideAndBeyondTheGroup)
{
    // Three outcomes for a Tag without text: 715 lies between 711 and 720 but has no row, so its
    // label is blanked; 750 and 811 lie past the group's texts and 5 lies before the group, so
    // they are reported and keep their caption. Tag 0 counts as no Tag and is passed over
    // silently.
    loadLists(700);
    QWidget window;
    auto* panel = tagged<QFrame>(&window, "P_Login", 0);
    auto* inGroup = tagged<QLabel>(panel, "L_711", 711);
    auto* noRow = tagged<QLabel>(panel, "L_715", 715);
    noRow->setText("design");
    auto* beyond = tagged<QLabel>(panel, "L_750", 750);
    beyond->setText("design 750");
    auto* otherGroup = tagged<QLabel>(panel, "L_811", 811);
    auto* negative = tagged<QLabel>(panel, "L_5", 5);
    auto* after = tagged<QLabel>(panel, "L_720", 720);
    // Tags from 80000 up are looked up in their own list, whichever group the form uses.
    auto* of80000 = tagged<QLabel>(panel, "L_80014", 80014);
    of80000->setToolTip("design hint");
    auto* untagged = tagged<QLabel>(panel, "L_0", 0);
    untagged->setText("keep");

    translateControls(&window, 700);

    EXPECT_EQ(inGroup->text(), "Authorised user");
    EXPECT_EQ(inGroup->toolTip(), "Choose your user name");
    EXPECT_EQ(noRow->text(), "");          // inside the group, no row: empty
    EXPECT_EQ(beyond->text(), "design 750");
    EXPECT_EQ(after->text(), "Password");  // translation went on after the failures
    EXPECT_EQ(of80000->text(), "Log in");  // 80000 caption and nothing else
    EXPECT_EQ(of80000->toolTip(), "design hint");
    EXPECT_EQ(untagged->text(), "keep");
    // The reports come in the order in which the labels were created.
    EXPECT_EQ(shownTexts(msgs), (QStringList{missing(750), missing(811), missing(5)}));
    (void)otherGroup;
    (void)negative;
}

TEST_F(TranslateTest, FieldNumberModeOfTheHints)
{
    loadLists(700);
    QWidget window;
    auto* label = tagged<QLabel>(&window, "L_711", 711);
    auto* tabs = new QTabWidget(&window);
    auto* page = tagged<QWidget>(nullptr, "TS_720", 720);
    // Gives the page a child, because a page without children keeps its design caption.
    new QLabel(page);
    tabs->addTab(page, "design");

    bool mode = true;
    // Captures mode by reference, so changing the variable later switches the numbering without a
    // new hook.
    kelpo::translationHooks().fieldNumberMode = [&] { return mode; };
    translateControls(&window, 700);
    EXPECT_EQ(label->toolTip(), "711: Choose your user name");
    EXPECT_EQ(tabs->tabText(0), "Password");
    EXPECT_EQ(tabs->tabToolTip(0), "720: Type your password");

    mode = false;
    // The hints are written afresh, so the "711: " of the first run must vanish rather than stay
    // in front.
    translateControls(&window, 700);
    EXPECT_EQ(label->toolTip(), "Choose your user name");
    EXPECT_EQ(tabs->tabToolTip(0), "Type your password");

    // translatePanel: labels of sub-panels always carry the number, its
    // direct labels never do.
    QFrame panel;
    auto* direct = tagged<QLabel>(&panel, "L_direct", 711);
    auto* sub = new QFrame(&panel);
    auto* inner = tagged<QLabel>(sub, "L_inner", 720);
    // Both runs set the mode against the expected result: numbering on while the direct label must
    // show none, then off while the inner label must show 720. This proves that translatePanel
    // does not follow the hook.
    mode = true;
    translatePanel(&panel, 700);
    EXPECT_EQ(direct->toolTip(), "Choose your user name");
    mode = false;
    translatePanel(&panel, 700);
    EXPECT_EQ(inner->text(), "Password");
    EXPECT_EQ(inner->toolTip(), "720: Type your password");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TranslateTest, EmphasisAndFieldHelpOfLabels)
{
    // Clears the group first, so that the rows added below are the only ones. The fourth argument
    // is the grade of emphasis, the last one the help field, where an empty QVariant means none.
    emptyGroup1000();
    addText(1001, "Grade one", "h1", 1, QVariant());
    addText(1002, "Grade two", "h2", 2, "Field1002");
    addText(1003, "Grade three", "h3", 3, QVariant());
    addText(1004, "Linked", "h4", 0, "Field1004");
    loadLists(1000);
    QWidget window;
    auto* one = tagged<QLabel>(&window, "L_1001", 1001);
    auto* two = tagged<QLabel>(&window, "L_1002", 1002);
    auto* three = tagged<QLabel>(&window, "L_1003", 1003);
    auto* linked = tagged<QLabel>(&window, "L_1004", 1004);
    // Set beforehand to show that the translation takes the italics away from a label with field
    // help.
    QFont italic = linked->font();
    italic.setItalic(true);
    linked->setFont(italic);
    // Taken before translating, since the normal colour depends on the palette in use.
    const QColor normal = three->palette().color(QPalette::WindowText);

    QList<QLabel*> helped;
    kelpo::translationHooks().labelFieldHelp = [&](QLabel* l) { helped << l; };
    translateControls(&window, 1000);

    EXPECT_TRUE(one->font().bold());
    EXPECT_FALSE(one->font().underline());
    EXPECT_EQ(one->palette().color(QPalette::WindowText), normal);
    EXPECT_TRUE(two->font().bold());
    EXPECT_TRUE(two->font().underline());
    EXPECT_EQ(two->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_FALSE(three->font().bold());   // grade 3 is no emphasis
    EXPECT_FALSE(linked->font().bold());
    EXPECT_FALSE(linked->font().italic());
    EXPECT_TRUE(linked->font().underline());

    // Only labels with a help field react: two and linked reach the hook, while one is emphasised
    // but has no field.
    QTest::mouseDClick(two, Qt::LeftButton);
    QTest::mouseDClick(one, Qt::LeftButton);
    QTest::mouseDClick(linked, Qt::LeftButton);
    EXPECT_EQ(helped, (QList<QLabel*>{two, linked}));

    // A second translation binds once and keeps the same emphasis.
    translateControls(&window, 1000);
    QTest::mouseDClick(two, Qt::LeftButton);
    // Two earlier entries plus one make 3; a handler bound a second time would give 4.
    EXPECT_EQ(helped.size(), 3);
    EXPECT_TRUE(two->font().bold());
    EXPECT_TRUE(two->font().underline());
}

TEST_F(TranslateTest, ButtonsSpeedButtonsMemosAndTabPages)
{
    loadLists(700);
    QWidget window;
    auto* button = tagged<QPushButton>(&window, "B_Anmelden", 80014);
    auto* speed = tagged<QToolButton>(&window, "SB_Input", 80093);
    auto* closer = tagged<QToolButton>(&window, "SBB_1", 80908);
    closer->setText("X");
    auto* memo = tagged<QPlainTextEdit>(&window, "M_info", 80110);
    auto* tabs = new QTabWidget(&window);
    // Tag 711 has a text, so the caption below stays "design" only because the page has no
    // children.
    auto* empty = tagged<QWidget>(nullptr, "TS_empty", 711);
    tabs->addTab(empty, "design");
    auto* nested = new QFrame(&window);
    // The label sits two untagged frames deep; containers without a Tag must still be searched.
    auto* deep = tagged<QLabel>(new QFrame(nested), "L_deep", 720);

    translateControls(&window, 700);

    EXPECT_EQ(button->text(), "Log in");
    EXPECT_EQ(button->toolTip(), "Log in with the chosen user and password");
    EXPECT_EQ(speed->text(), "Measurement");
    EXPECT_EQ(speed->toolTip(), "Enter and edit measurement series");
    EXPECT_EQ(closer->text(), "X");       // 80900 and up keep their caption
    EXPECT_EQ(closer->toolTip(), "Close");
    EXPECT_EQ(memo->toPlainText(), "Data transfer is running ...");
    EXPECT_EQ(tabs->tabText(0), "design"); // a page without children keeps it
    EXPECT_EQ(deep->text(), "Password");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TranslateTest, LabelsStayUntouchedWhileTheGroupListIsEmpty)
{
    loadLists(700);
    // Empties only the group's list; the texts of group 80000 remain loaded.
    liste_uebersetzungen_formular.clear();
    QWidget window;
    auto* a = tagged<QLabel>(&window, "L_711", 711);
    a->setText("design");
    auto* b = tagged<QLabel>(&window, "L_80014", 80014);
    b->setText("design");
    auto* button = tagged<QPushButton>(&window, "B_Anmelden", 80014);
    translateControls(&window, 700);
    EXPECT_EQ(a->text(), "design");
    // This label's text is in the list that is still filled, yet labels are left alone altogether
    // while the group's list is empty. The button with the same Tag is translated.
    EXPECT_EQ(b->text(), "design");
    EXPECT_EQ(button->text(), "Log in");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// A node tree as the tree component offers it to the translation.
class NodeTree : public QWidget, public kelpo::TaggedNodeTree {
public:
    // Runs parallel to lines: node i has its Tag here and its text there. Both lists must have the
    // same length, as the setter writes lines[i] without a check.
    QList<int> tags;
    QStringList lines;
    int taggedNodeCount() const override { return int(tags.size()); }
    int taggedNodeTag(int i) const override { return tags[i]; }
    void setTaggedNodeFirstLine(int i, const QString& text) override { lines[i] = text; }
};

TEST_F(TranslateTest, PanelTreeStopsAtTheFirstNodeWithoutText)
{
    loadLists(700);
    QFrame panel;
    auto* tree = new NodeTree;
    tree->setParent(&panel);
    // 80999 has no text, so the tree stops there and 80005 is never reached, leaving "c" and "d"
    // as they were. The panel's label is translated all the same.
    tree->tags = {80001, 80004, 80999, 80005};
    tree->lines = {"a", "b", "c", "d"};
    auto* label = tagged<QLabel>(&panel, "L_720", 720);
    translatePanel(&panel, 700);
    EXPECT_EQ(tree->lines, (QStringList{"&Program", "E&xit", "c", "d"}));
    EXPECT_EQ(label->text(), "Password");
    // One message is enough, since the loop over the nodes ends with it.
    EXPECT_EQ(shownTexts(msgs), QStringList{missing(80999)});
}

// Each kind of control keeps its own rule, on the first translation and on
// one after its texts were changed in between; a Tag without text is
// reported once per translation.
TEST_F(TranslateTest, EveryKindOfControlTakesItsTextsAgain)
{
    loadLists(700);
    QWidget window;
    auto* frame = new QFrame(&window);
    auto* label = tagged<QLabel>(frame, "L_711", 711);
    auto* button = tagged<QPushButton>(frame, "B_Anmelden", 80014);
    auto* speed = tagged<QToolButton>(frame, "SB_Input", 80093);
    auto* memo = tagged<QPlainTextEdit>(frame, "M_info", 80110);
    // Left without children on purpose: an empty group box takes title and hint, and an empty
    // panel takes the hint.
    auto* box = tagged<QGroupBox>(frame, "GB_empty", 80093);
    auto* emptyPanel = tagged<QFrame>(frame, "P_empty", 80014);
    auto* fullPanel = tagged<QFrame>(frame, "P_full", 80014);
    // A single child is enough for the panel to get no hint, although its Tag has one.
    new QLabel(fullPanel);
    // Fields have no text of their own here, whatever their Tag.
    auto* edit = tagged<QLineEdit>(frame, "E_field", 80014);
    edit->setText("typed");
    edit->setToolTip("design");
    auto* check = tagged<QCheckBox>(frame, "CB_field", 80014);
    check->setText("design");
    // This Tag has no text, yet 80999 is missing from the expected messages, which shows that
    // fields are not even looked up.
    tagged<QComboBox>(frame, "C_field", 80999);
    // A scroll area's contents are controls of the window, a tree's
    // children and another window's are not.
    auto* scroll = new QScrollArea(frame);
    // Must be set before scroll->widget() is used as the parent of the next label. The scroll area
    // owns the widget from here on.
    scroll->setWidget(new QWidget);
    auto* scrolled = tagged<QLabel>(scroll->widget(), "L_scrolled", 720);
    auto* tree = new NodeTree;
    tree->setParent(frame);
    auto* inTree = tagged<QLabel>(tree, "L_inTree", 720);
    inTree->setText("tree's own");
    // Qt::Window makes this a window of its own although it has a parent, so a walk over the
    // children finds it and has to skip it.
    auto* popup = new QWidget(frame, Qt::Window);
    auto* inPopup = tagged<QLabel>(popup, "L_popup", 720);
    inPopup->setText("own window");
    auto* stack = new QStackedWidget(frame);
    auto* page = tagged<QWidget>(nullptr, "TS_711", 711);
    // Needed for the same reason as in a tab widget; in a stacked widget the caption is read from
    // the page's windowTitle.
    new QLabel(page);
    stack->addWidget(page);
    // The one Tag here that must be reported, and once in each pass.
    auto* gone = tagged<QWidget>(nullptr, "TS_750", 750);
    new QLabel(gone);
    stack->addWidget(gone);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            // Dropping the first pass's message lets the check at the end show that 750 is
            // reported again, and only once.
            msgs.clear();
            label->setText("changed");
            label->setToolTip("changed");
            button->setText("changed");
            speed->setToolTip("changed");
            memo->setPlainText("changed");
            box->setTitle("changed");
            emptyPanel->setToolTip("changed");
            scrolled->setText("changed");
            page->setWindowTitle("changed");
        }
        translateControls(&window, 700);

        // Built inside the loop after translating, because the rows copy the shown texts and would
        // otherwise hold those of the first pass.
        const struct {
            const char* what;
            QString shown, expected;
        } cases[] = {
            {"label", label->text(), "Authorised user"},
            {"label hint", label->toolTip(), "Choose your user name"},
            {"button", button->text(), "Log in"},
            {"button hint", button->toolTip(), "Log in with the chosen user and password"},
            {"speed button", speed->text(), "Measurement"},
            {"speed button hint", speed->toolTip(), "Enter and edit measurement series"},
            {"memo", memo->toPlainText(), "Data transfer is running ..."},
            {"empty group box", box->title(), "Measurement"},
            {"empty group box hint", box->toolTip(), "Enter and edit measurement series"},
            {"empty panel hint", emptyPanel->toolTip(), "Log in with the chosen user and password"},
            {"panel with controls hint", fullPanel->toolTip(), ""},
            {"edit", edit->text(), "typed"},
            {"edit hint", edit->toolTip(), "design"},
            {"check box", check->text(), "design"},
            {"check box hint", check->toolTip(), ""},
            {"label in a scroll area", scrolled->text(), "Password"},
            {"label in a tree", inTree->text(), "tree's own"},
            {"label in another window", inPopup->text(), "own window"},
            {"page caption", page->windowTitle(), "Authorised user"},
            {"page hint", page->toolTip(), "Choose your user name"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.shown, c.expected) << c.what;
        EXPECT_EQ(shownTexts(msgs), QStringList{missing(750)});
    }
}

// A widget class that declares its Tag instead of carrying it.
class DeclaredTag : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag)
public:
    // Read through the property system like a dynamic property, so tagOf needs no special case for
    // it. Q_OBJECT in a .cpp file is the reason for including the .moc file at the end.
    int tag() const { return 42; }
};

TEST(TagOf, WidgetsObjectsActionsAndMenus)
{
    QWidget plain;
    QLabel numbered;
    numbered.setProperty("tag", 711);
    QLabel written;
    // A Tag stored as text has to be converted to the number 80014.
    written.setProperty("tag", QStringLiteral("80014"));
    QLabel otherProperty;
    otherProperty.setProperty("tags", 5);
    QLabel removed;
    removed.setProperty("tag", 720);
    // An invalid QVariant removes a dynamic property, so this label counts as having no Tag.
    removed.setProperty("tag", QVariant());
    DeclaredTag declared;
    QObject object;
    object.setProperty("tag", 5);
    QAction untaggedAction;
    QAction action;
    action.setProperty("tag", 80002);
    QMenu menu;
    menu.setProperty("tag", 80001);
    QMenu taggedActionMenu;
    taggedActionMenu.setProperty("tag", 80001);
    // The menu and its action carry different Tags here; the action's 80005 wins. Without one of
    // its own, a menu's action answers with the Tag of the menu.
    taggedActionMenu.menuAction()->setProperty("tag", 80005);

    // A null object is allowed and yields 0, the same as an object without a Tag.
    const struct {
        const char* what;
        const QObject* o;
        int expected;
    } cases[] = {
        {"nothing", nullptr, 0},
        {"widget without a Tag", &plain, 0},
        {"label", &numbered, 711},
        {"Tag as text", &written, 80014},
        {"other property only", &otherProperty, 0},
        {"removed Tag", &removed, 0},
        {"declared Tag", &declared, 42},
        {"plain object", &object, 5},
        {"action without a Tag", &untaggedAction, 0},
        {"action", &action, 80002},
        {"action opening a menu", menu.menuAction(), 80001},
        {"action's own Tag before its menu's", taggedActionMenu.menuAction(), 80005},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelpo::tagOf(c.o), c.expected) << c.what;
}

TEST_F(TranslateTest, MenuItemsWithoutTextAreReportedAndTranslationGoesOn)
{
    loadLists(700);
    QMenuBar bar;
    QMenu* datei = bar.addMenu("&Programm");
    datei->setProperty("tag", 80001);
    QAction* neu = datei->addAction("&Neue Messung");
    neu->setProperty("tag", 80002);
    QAction* gone = datei->addAction("gone");
    gone->setProperty("tag", 80999);
    // Inside the range of group 80000 but without a row, so the caption is blanked and nothing is
    // reported, unlike 80999.
    QAction* noRow = datei->addAction("no row");
    noRow->setProperty("tag", 80003);
    QAction* ende = datei->addAction("B&eenden");
    ende->setProperty("tag", 80004);
    // Has no Tag itself. Its item deep has a valid one but lies a level too low to be reached.
    QMenu* deeper = datei->addMenu("deeper");
    QAction* deep = deeper->addAction("deep");
    deep->setProperty("tag", 80005);
    QMenu* extra = bar.addMenu("Extra");
    extra->setProperty("tag", 80005);
    QAction* untagged = extra->addAction("Check Update");

    translateMenu(&bar);

    EXPECT_EQ(datei->title(), "&Program");
    EXPECT_EQ(neu->text(), "Measurement");
    EXPECT_EQ(gone->text(), "gone");
    EXPECT_EQ(noRow->text(), "");
    EXPECT_EQ(ende->text(), "E&xit");
    EXPECT_EQ(deep->text(), "deep");   // only direct sub-items
    EXPECT_EQ(extra->title(), "Extra");
    EXPECT_EQ(untagged->text(), "Check Update");
    // Unlike the nodes of a tree, the menu items after the missing one are still translated, as
    // ende shows.
    EXPECT_EQ(shownTexts(msgs), QStringList{missing(80999)});

    // After a failed load of group 80000 every tagged item is reported and
    // keeps its caption; nothing escapes to the caller.
    msgs.clear();
    // With the list empty even 80003 is reported instead of blanked.
    liste_uebersetzungen_80000.clear();
    EXPECT_NO_THROW(translateMenu(&bar));
    // Still the caption from the first translation, not the original "&Programm".
    EXPECT_EQ(datei->title(), "&Program");
    // Follows the order of the menus, each before its items. 80005 appears once, for extra; the
    // item deep with the same Tag is not visited.
    EXPECT_EQ(shownTexts(msgs), (QStringList{missing(80001), missing(80002), missing(80999),
                                             missing(80003), missing(80004), missing(80005)}));
}

} // namespace

#include "TranslateControls_test.moc"
