#include "entry/FieldValues.h"

#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

template <class W>
W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* edit(QWidget* parent, const char* name, const char* text)
{
    auto* e = named<QLineEdit>(parent, name);
    e->setText(QLatin1String(text));
    return e;
}

// A page with a field of every kind, fields nested in panels, named parts
// inside composite fields, a read-only edit, a number label, a name used
// twice and a panel left out.
struct Page {
    QWidget page;
    QWidget* leftOut = nullptr;
    Page()
    {
        edit(&page, "E1", "one");
        auto* combo = named<QComboBox>(&page, "CB1");
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        combo->setCurrentIndex(1);
        // A named widget inside a composite is a part of it, however deep.
        auto* inner = named<QWidget>(combo, "INNER_PANEL");
        edit(inner, "INNER", "x");
        auto* radio = named<kelpo::TRadioGroup>(&page, "RG1");
        radio->setItems({QStringLiteral("p"), QStringLiteral("q")});
        radio->setItemIndex(1);
        named<QCheckBox>(radio, "RADIO_PART")->setChecked(true);
        auto* list = named<QListWidget>(&page, "LV");
        edit(list->viewport(), "IN_VIEW", "y");
        named<kelpo::TDateEdit>(&page, "DE1");
        auto* panel = named<QWidget>(&page, "P");
        auto* deeper = named<QWidget>(panel, "P2");
        edit(deeper, "E2", "two");
        auto* memo = named<QPlainTextEdit>(deeper, "M1");
        memo->setPlainText(QStringLiteral("memo"));
        edit(panel, "RO", "ro")->setReadOnly(true);
        named<QLabel>(panel, "L1")->setText(QStringLiteral(" 12 "));
        named<QLabel>(panel, "L2")->setText(QStringLiteral("text"));
        edit(&page, "DUP", "d1");
        edit(panel, "DUP", "d2");
        auto* tick = named<QCheckBox>(panel, "CH1");
        tick->setChecked(true);
        named<QPushButton>(panel, "BUTTON");
        // A window of its own below the page: its fields are fields too.
        auto* dialog = named<QDialog>(panel, "DLG");
        edit(dialog, "DLG_E", "dialog");
        edit(&page, "", "unnamed");
        leftOut = named<QWidget>(&page, "LEFT");
        edit(leftOut, "E3", "three");
        edit(named<QWidget>(leftOut, "LEFT_INNER"), "E4", "four");
    }
};

TEST(FieldValuesTest, FieldsOfAFormAreTheNamedFieldsOutsideCompositesAndLeftOutPanels)
{
    Page p;
    const QHash<QString, QString> values = kelpo::FieldValues::valuesIn(&p.page, {p.leftOut});
    const QHash<QString, QString> want{{QStringLiteral("E1"), QStringLiteral("one")},
                                       {QStringLiteral("CB1"), QStringLiteral("b")},
                                       {QStringLiteral("RG1"), QStringLiteral("1")},
                                       {QStringLiteral("DE1"), values.value(QStringLiteral("DE1"))},
                                       {QStringLiteral("E2"), QStringLiteral("two")},
                                       {QStringLiteral("M1"), QStringLiteral("memo")},
                                       {QStringLiteral("CH1"), QStringLiteral("1")},
                                       {QStringLiteral("DLG_E"), QStringLiteral("dialog")}};
    EXPECT_EQ(values, want);
    EXPECT_TRUE(values.contains(QStringLiteral("DE1")));

    // Without the panel left out its fields count, the parts still do not.
    const QHash<QString, QString> all = kelpo::FieldValues::valuesIn(&p.page, {});
    EXPECT_EQ(all.value(QStringLiteral("E3")), QStringLiteral("three"));
    EXPECT_EQ(all.value(QStringLiteral("E4")), QStringLiteral("four"));
    EXPECT_EQ(all.size(), want.size() + 2);

    // A page's values: the same fields, its number labels name its record.
    const kelpo::FieldValues of = kelpo::FieldValues::of(&p.page);
    QStringList names = of.names();
    names.sort();
    QStringList wantNames = all.keys();
    wantNames.sort();
    EXPECT_EQ(names, wantNames);
    kelpo::FieldValues other = kelpo::FieldValues::of(&p.page);
    EXPECT_TRUE(of.sameRecord(other));
    p.page.findChild<QLabel*>(QStringLiteral("L1"))->setText(QStringLiteral("13"));
    other = kelpo::FieldValues::of(&p.page);
    EXPECT_FALSE(of.sameRecord(other));
}

} // namespace
