/*
 * Checks how a code list is read from its lines and how combo boxes and radio groups are filled
 * from it, set by code and read back. A list is a header line followed by "text=code" lines; the
 * fills put its texts into a widget, and the readers turn the chosen position, the shown text or
 * the item data back into a code. The later tests cover refilling: items that are the same in
 * text, data, data type and order are left in place, yet the combo must end in the state, and give
 * the signals, of a clear and a new fill. Most tests walk a table of cases and name the failing
 * case in the message.
 */
#include "entry/pages/CodeListBinding.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QComboBox>
#include <QStandardItemModel>

#include <functional>

using namespace kelpo;

namespace {

// Records what the binding sets, so that the radio overloads can be tested without a real widget.
// The index starts at -7, which no case expects, so a fill that forgets to set the index fails
// even where -1 is wanted.
struct FakeRadio : CodeListRadio {
    QStringList items;
    int index = -7;
    void setItems(const QStringList& i) override { items = i; }
    void setItemIndex(int i) override { index = i; }
    int itemIndex() const override { return index; }
};

// Green is the default; one text holds "=" itself.
const QStringList kColours{"1", "Red=1", "Green=2", "a=b=3", "Blue=10"};

// Reads the header and splits the entries. An entry is split at its last "=", so "a=b=3" has the
// text "a=b" and the code "3".
TEST(CodeListTest, HeaderAndEntries)
{
    struct Case {
        const char* what;
        QStringList lines;
        // Counted from 0 among the entries, and not a code: the header "1" of kColours means Green
        // at position 1, although Red has the code 1. A header that is negative, not a number or
        // beyond the last entry gives -1.
        int defaultPosition;
        // The header is not counted: the five lines of kColours give 4, and a list without lines
        // gives 0.
        int count;
    };
    const Case cases[] = {
        {"default in the list", kColours, 1, 4},
        {"no default", {"-1", "Red=1"}, -1, 1},
        {"default on the first entry", {"0", "Red=1", "Green=2"}, 0, 2},
        {"default beyond the entries", {"5", "Red=1"}, -1, 1},
        {"header no number", {"x", "Red=1"}, -1, 1},
        {"header only", {"-1"}, -1, 0},
        {"failed read: no header", {}, -1, 0},
    };
    for (const Case& c : cases) {
        const CodeList list(c.lines);
        EXPECT_EQ(list.defaultPosition(), c.defaultPosition) << c.what;
        EXPECT_EQ(list.count(), c.count) << c.what;
    }
    const CodeList list(kColours);
    EXPECT_EQ(list.texts(), QStringList({"Red", "Green", "a=b", "Blue"}));
    EXPECT_EQ(list.codeAt(2), "3");
    EXPECT_EQ(list.positionOfCode("10"), 3);
    EXPECT_EQ(list.positionOfCode("1"), 0); // whole code, not a prefix of "10"
    EXPECT_EQ(list.codeOfText("a=b"), "3");
    EXPECT_EQ(list.textOfCode("2"), "Green");
    // A failed search gives -1 for a position and an empty string for a code. With four entries
    // the positions run from 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(list.positionOfCode("99"), -1);
    EXPECT_EQ(list.codeAt(-1), "");
    EXPECT_EQ(list.codeAt(4), "");
}

// Fills a plain combo, a combo with item data and a radio group from the same list, and expects
// the same position and code from all three.
TEST(CodeListBindingTest, FillWithDefaultOrNone)
{
    struct Case {
        const char* what;
        QStringList lines;
        CodeListChoice choice;
        int index;
        QString code; // by position, by text and by item data alike
    };
    const Case cases[] = {
        {"default", kColours, CodeListChoice::Default, 1, "2"},
        {"none", kColours, CodeListChoice::None, -1, ""},
        {"default wanted, list has none", {"-1", "Red=1", "Green=2"}, CodeListChoice::Default, -1, ""},
        {"empty list", {}, CodeListChoice::Default, -1, ""},
    };
    for (const Case& c : cases) {
        const CodeList list(c.lines);
        QComboBox plain, object;
        // Old items show that a fill replaces what was there: if they stayed, the counts would be
        // one too high. The data "99" is a code of none of the lists.
        plain.addItem("left over");
        object.addItem("left over", "99");
        FakeRadio radio;
        fillCombo(&plain, list, c.choice);
        fillObjectCombo(&object, list, c.choice);
        fillRadioGroup(radio, list, c.choice);

        EXPECT_EQ(plain.count(), list.count()) << c.what;
        EXPECT_EQ(object.count(), list.count()) << c.what;
        EXPECT_EQ(radio.items, list.texts()) << c.what;
        EXPECT_EQ(plain.currentIndex(), c.index) << c.what;
        EXPECT_EQ(object.currentIndex(), c.index) << c.what;
        EXPECT_EQ(radio.index, c.index) << c.what;
        EXPECT_EQ(codeByPosition(&plain, list), c.code) << c.what;
        EXPECT_EQ(codeByText(&plain, list), c.code) << c.what;
        EXPECT_EQ(codeByItemData(&object), c.code) << c.what;
        EXPECT_EQ(codeByPosition(radio, list), c.code) << c.what;
    }
}

// The widgets are kept from case to case, so each selection starts from the one before: "77"
// follows "1" and has to take the index from 0 back to -1.
TEST(CodeListBindingTest, SelectByCodeAndReadBack)
{
    const CodeList list(kColours);
    QComboBox plain, object;
    FakeRadio radio;
    fillCombo(&plain, list, CodeListChoice::Default);
    fillObjectCombo(&object, list, CodeListChoice::Default);
    fillRadioGroup(radio, list, CodeListChoice::Default);

    struct Case {
        QString code;
        int index;
        QString readBack;
    };
    const Case cases[] = {
        {"10", 3, "10"}, {"3", 2, "3"}, {"1", 0, "1"},
        {"77", -1, ""}, // unknown code: nothing chosen, nothing read
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        selectCode(&plain, list, c.code);
        selectCode(&object, list, c.code);
        selectCode(radio, list, c.code);
        EXPECT_EQ(plain.currentIndex(), c.index) << c.code.toStdString();
        EXPECT_EQ(object.currentIndex(), c.index) << c.code.toStdString();
        EXPECT_EQ(radio.index, c.index) << c.code.toStdString();
        EXPECT_EQ(codeByText(&plain, list), c.readBack) << c.code.toStdString();
        EXPECT_EQ(codeByPosition(&plain, list), c.readBack) << c.code.toStdString();
        EXPECT_EQ(codeByItemData(&object), c.readBack) << c.code.toStdString();
        EXPECT_EQ(codeByPosition(radio, list), c.readBack) << c.code.toStdString();
    }

    // The last case left nothing chosen, so the default has to be set anew: position 1, which is
    // Green with code "2".
    selectDefault(&plain, list);
    selectDefault(radio, list);
    EXPECT_EQ(codeByPosition(&plain, list), "2");
    EXPECT_EQ(codeByPosition(radio, list), "2");
}

TEST(CodeListBindingTest, CodeByTextFollowsTheTypedText)
{
    // An editable combo (suggestions from the list) reads the code of what
    // is typed, whatever position was chosen before.
    const CodeList list(kColours);
    QComboBox combo;
    combo.setEditable(true);
    fillCombo(&combo, list, CodeListChoice::Default);
    // Setting the edit text leaves the current index at 1, Green. A reading by position would give
    // "2"; the typed text gives "10".
    combo.setEditText("Blue");
    EXPECT_EQ(codeByText(&combo, list), "10");
    combo.setEditText("Purple");
    EXPECT_EQ(codeByText(&combo, list), "");
    combo.setEditText("");
    // An empty text reads as no code, even when the list has an entry with an empty text, here the
    // one with code "5".
    EXPECT_EQ(codeByText(&combo, CodeList({"-1", "=5"})), "");
}

// What a fill did before it kept the items a combo holds: a clear and an
// add of every item.
void fillAfresh(QComboBox* combo, const CodeList& list, bool withCodes, CodeListChoice choice)
{
    // The order matters for the signals: adding the first item to an empty combo makes Qt choose
    // index 0, and the closing setCurrentIndex then moves to the wanted one. With None the index
    // therefore goes to 0 and back to -1.
    combo->clear();
    if (withCodes)
        for (int i = 0; i < list.count(); ++i)
            combo->addItem(list.textAt(i), list.codeAt(i));
    else
        combo->addItems(list.texts());
    combo->setCurrentIndex(choice == CodeListChoice::Default ? list.defaultPosition() : -1);
}

// The signals a combo gives, in order, and what it holds and shows.
struct ComboWatch {
    QStringList seen;
    // The lambdas hold this pointer and the connections last as long as the combo. The watch must
    // stay at its address, and the combo must give no signal once the watch is gone.
    explicit ComboWatch(QComboBox& c)
    {
        QObject::connect(&c, &QComboBox::currentIndexChanged, [this](int i) { seen << QString("index %1").arg(i); });
        QObject::connect(&c, &QComboBox::currentTextChanged, [this](const QString& t) { seen << "text " + t; });
        QObject::connect(&c, &QComboBox::editTextChanged, [this](const QString& t) { seen << "edit " + t; });
    }
    // One line per item as text|type|data, then the index, the text and the kept code. The type
    // name separates "Red|int|1" from "Red|QString|1", which would otherwise read alike; an item
    // without data ends in two empty parts.
    static QStringList state(const QComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i) + "|" + c.itemData(i).metaType().name() + "|" + c.itemData(i).toString();
        out << QString("index %1").arg(c.currentIndex()) << "text " + c.currentText()
            << "kept " + keptCode(&c);
        return out;
    }
};

// Two combos get the same start; one is refilled by fillAfresh, the other by the fill under test,
// and then their states and signals are compared. The 13 cases run as plain and object combo,
// editable or not, which makes 52 rounds.
TEST(CodeListBindingTest, RefillKeepsWhatAFreshFillShowsAndSignals)
{
    // A refill of the items a combo holds keeps them; whatever the combo
    // held, it ends as a fresh fill leaves it, having given the same
    // signals on the way (handlers such as the drop of a kept code see them).
    const CodeList colours(kColours);
    const CodeList renamed({"1", "Rot=1", "Grün=2", "a=b=3", "Blau=10"}); // the same codes in another language
    // Takes withCodes from the case and not from the combo, so in the plain rounds the combo
    // starts with codes that a plain fill has to remove. The list is captured by value because
    // callers pass temporaries.
    const auto fillWith = [](const CodeList& list, bool withCodes) {
        return [list, withCodes](QComboBox& c) { fillAfresh(&c, list, withCodes, CodeListChoice::None); };
    };
    struct Case {
        const char* what;
        std::function<void(QComboBox&)> before;
        CodeList list;
        CodeListChoice choice;
    };
    // Fills in the manner of the combo under test, read from its "codes" property, and then
    // chooses index. The property must be set before this runs; unset, it reads as false and an
    // object combo would start without codes.
    const auto same = [&](int index) {
        return [&colours, index](QComboBox& c) {
            fillAfresh(&c, colours, c.property("codes").toBool(), CodeListChoice::None);
            c.setCurrentIndex(index);
        };
    };
    const Case cases[] = {
        {"empty combo", [](QComboBox&) {}, colours, CodeListChoice::Default},
        {"same items, none chosen, default wanted", same(-1), colours, CodeListChoice::Default},
        {"same items, none chosen, none wanted", same(-1), colours, CodeListChoice::None},
        {"same items, the default chosen", same(1), colours, CodeListChoice::Default},
        {"same items, another chosen", same(3), colours, CodeListChoice::Default},
        {"same items, the first chosen, none wanted", same(0), colours, CodeListChoice::None},
        {"same items, a kept code",
         [&](QComboBox& c) {
             // No entry has the code 77. Whether it outlasts the refill is compared through the
             // "kept" line of the state.
             same(-1)(c);
             keepUnlisted(&c, "77");
         },
         colours, CodeListChoice::None},
        {"list of the other language", fillWith(colours, true), renamed, CodeListChoice::Default},
        {"one item more", fillWith(CodeList({"-1", "Red=1", "Green=2", "a=b=3"}), true), colours,
         CodeListChoice::None},
        {"same texts, codes as numbers",
         [](QComboBox& c) {
             // The codes are int here and strings in the list, so equal texts must not pass for
             // equal items. The first element names the pair type, which the bare braces after it
             // take over.
             for (const auto& [t, code] : {std::pair{"Red", 1}, {"Green", 2}, {"a=b", 3}, {"Blue", 10}})
                 c.addItem(t, code);
         },
         colours, CodeListChoice::Default},
        {"same texts, no codes", fillWith(colours, false), colours, CodeListChoice::Default},
        {"empty list", same(2), CodeList({"-1"}), CodeListChoice::Default},
        {"empty list, empty combo", [](QComboBox&) {}, CodeList({"-1"}), CodeListChoice::Default},
    };
    for (const Case& c : cases) {
        for (const bool withCodes : {false, true}) {
            for (const bool editable : {false, true}) {
                const std::string what = std::string(c.what) + (withCodes ? ", object combo" : ", plain combo") +
                                         (editable ? ", editable" : "");
                QComboBox fresh, kept;
                for (QComboBox* combo : {&fresh, &kept}) {
                    combo->setEditable(editable);
                    combo->setProperty("codes", withCodes);
                    c.before(*combo);
                    // The typed text matches no item. Even where items and index are already
                    // right, the refill has to replace it as a fresh fill does: with the default
                    // Green at index 1, "typed" must give way to "Green".
                    if (editable)
                        combo->setEditText("typed");
                }
                // Connected only after the start is set up, so that the recorded signals are those
                // of the refill alone.
                ComboWatch freshSignals(fresh), keptSignals(kept);
                fillAfresh(&fresh, c.list, withCodes, c.choice);
                if (withCodes)
                    fillObjectCombo(&kept, c.list, c.choice);
                else
                    fillCombo(&kept, c.list, c.choice);
                EXPECT_EQ(ComboWatch::state(kept), ComboWatch::state(fresh)) << what;
                EXPECT_EQ(keptSignals.seen, freshSignals.seen) << what;
                if (editable) {
                    EXPECT_EQ(kept.currentText(), fresh.currentText()) << what;
                }
            }
        }
    }
}

// A combo holding Red (1) and Green (2), given other items: filled anew
// unless the items are the same in text, data, data type and order.
TEST(CodeListBindingTest, RefilledOnlyForOtherItems)
{
    const QStringList heldTexts{QStringLiteral("Red"), QStringLiteral("Green")};
    const QVariantList heldData{1, 2};
    struct Case {
        const char* what;
        QStringList texts;
        QVariantList data;
        // Whether the second fill must remove rows. The qint64 case needs a check of the type,
        // since QVariant compares int 2 and qint64 2 as equal.
        bool refilled;
    };
    const Case cases[] = {
        {"the same", heldTexts, heldData, false},
        {"another text", {QStringLiteral("Red"), QStringLiteral("Lime")}, heldData, true},
        {"another code", heldTexts, {1, 3}, true},
        {"the code as text", heldTexts, {1, QStringLiteral("2")}, true},
        {"the code as a long", heldTexts, {1, qint64(2)}, true},
        {"another order", {QStringLiteral("Green"), QStringLiteral("Red")}, {2, 1}, true},
        {"one more", {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}, {1, 2, 4}, true},
        {"none", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox box;
        kelpo::setComboItems(&box, heldTexts, heldData);
        box.setCurrentIndex(1);
        // Clearing a combo removes rows from its model, so this signal tells a refill from items
        // left in place. The spy is made after the first fill and sees only the second.
        QSignalSpy removed(box.model(), &QAbstractItemModel::rowsRemoved);
        kelpo::setComboItems(&box, c.texts, c.data);
        EXPECT_EQ(removed.count() > 0, c.refilled);
        // Stops the case on a wrong count, since the loop below indexes the expected lists by the
        // combo's items.
        ASSERT_EQ(box.count(), c.texts.size());
        for (int i = 0; i < box.count(); ++i) {
            EXPECT_EQ(box.itemText(i), c.texts[i]);
            // Checked apart from the value: the comparison of the data alone would accept an int
            // where a qint64 was given.
            EXPECT_EQ(box.itemData(i).metaType(), c.data[i].metaType());
            EXPECT_EQ(box.itemData(i), c.data[i]);
        }
    }
}

// Items changed by other means between two fills: the second fill with the
// first fill's items puts them back.
TEST(CodeListBindingTest, ItemsChangedBetweenTwoFillsAreRefilled)
{
    const QStringList texts{QStringLiteral("Red"), QStringLiteral("Green")};
    const QVariantList data{1, 2};
    // Each change goes past setComboItems. A fill that compared the new lists only with those it
    // was last given would see no difference and leave the change in place.
    const std::pair<const char*, std::function<void(QComboBox&)>> changes[] = {
        {"a text", [](QComboBox& b) { b.setItemText(1, QStringLiteral("Lime")); }},
        {"a code", [](QComboBox& b) { b.setItemData(0, 7); }},
        {"an item added", [](QComboBox& b) { b.addItem(QStringLiteral("Blue"), 4); }},
        {"an item taken", [](QComboBox& b) { b.removeItem(0); }},
        {"emptied", [](QComboBox& b) { b.clear(); }},
        {"another model", [](QComboBox& b) {
             // The new model has the same two texts but no codes, so the second fill must notice
             // the missing data and put 1 and 2 back. The combo is its parent and deletes it.
             auto* m = new QStandardItemModel(&b);
             m->appendRow(new QStandardItem(QStringLiteral("Red")));
             m->appendRow(new QStandardItem(QStringLiteral("Green")));
             b.setModel(m);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        QComboBox box;
        kelpo::setComboItems(&box, texts, data);
        change(box);
        kelpo::setComboItems(&box, texts, data);
        ASSERT_EQ(box.count(), texts.size());
        for (int i = 0; i < box.count(); ++i) {
            EXPECT_EQ(box.itemText(i), texts[i]);
            EXPECT_EQ(box.itemData(i), data[i]);
        }
    }
}

} // namespace
