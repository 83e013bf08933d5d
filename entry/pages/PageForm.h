#pragma once
// Building blocks of the sub-record pages: controls named as the design
// names them (objectName, Tag), a grid of labelled fields, the code lists a
// loader reads into the window's lists, and the text group of a page.
#include "controls/TXEdit.h"
#include "entry/pages/CodeListBinding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class EntryServices;
class TRadioGroup;
class TTimeEdit;
class TDateEdit;

// The control under its design name; tag 0 leaves it without a Tag.
template <class W>
W* named(W* w, const QString& name, int tag = 0)
{
    w->setObjectName(name);
    if (tag)
        w->setProperty("tag", tag);
    return w;
}

// A field label; field labels carry the field number as Tag.
QLabel* makeLabel(QWidget* parent, const QString& name, int tag, const QString& caption);

// The field controls of the pages.
TXEdit* makeEdit(QWidget* parent, const char* name, int tag, TXEdit::TEing_art kind = TXEdit::vAll);
QPlainTextEdit* makeMemo(QWidget* parent, const char* name, int tag, int height = 48);
TComboBox* makeCombo(QWidget* parent, const char* name, int tag, bool editable = false);
TRadioGroup* makeRadio(QWidget* parent, const char* name, int tag);

// A speed button with its caption (and Tag when not 0).
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag = 0);
// A line of buttons in a panel of its own.
QWidget* buttonBar(QWidget* parent, const QList<QWidget*>& items);

// Fields laid out as label above control, `columns` fields to a line.
class FieldGrid {
public:
    FieldGrid(QWidget* host, int columns);
    QGridLayout* layout() const { return grid_; }
    // Places a control under its label (the label may be null) in the next
    // cell; span widens it over several cells.
    void add(QLabel* label, QWidget* control, int span = 1);
    // Ends the line: the next field starts a new one.
    void newLine();
    // A widget over the whole width of a line of its own.
    void addWide(QWidget* w);

private:
    QWidget* host_;
    QGridLayout* grid_;
    int columns_;
    int row_ = 0;
    int col_ = 0;
};

// Radio groups take code lists through this.
class RadioCodes : public CodeListRadio {
public:
    explicit RadioCodes(TRadioGroup* group) : group_(group) {}
    void setItems(const QStringList& items) override;
    void setItemIndex(int index) override;
    int itemIndex() const override;

private:
    TRadioGroup* group_;
};
void fillRadio(TRadioGroup* group, const CodeList& list, CodeListChoice choice);

// The code list of a field in the loaded language, read into the window's
// list of that field and returned. A failed read leaves an empty list.
CodeList loadFieldCodes(EntryServices& services, int field);
// The units of a field, likewise.
CodeList loadUnitCodes(EntryServices& services, int field);
// The window's list of a field as it stands.
CodeList fieldCodes(EntryServices& services, int field);

// Loads text group `group` in the loaded language and puts it on the
// controls of `w` (the labels by their Tags).
void translateGroup(QWidget* w, int group);
// The same for one panel only.
void translateGroupPanel(QWidget* panel, int group);

// A stored date-time text ("dd.MM.yyyy", with " HH:mm" or " HH:mm:ss");
// invalid when empty or no date-time.
QDateTime parseStamp(const QString& text);
// The time edits of the pages: separator ':', English, seconds as asked.
void setUpTime(TTimeEdit* edit, bool seconds);
// The time of a stored date-time, or no time when it has none.
void setTimeOf(TTimeEdit* edit, const QString& stamp);
// The date of a stored date-time; the edit is left when it has none.
void setDateOf(TDateEdit* edit, const QString& stamp);

// Whether the init part of a page whose first combo is `combo` runs: when
// it has no items or new texts were asked for.
bool needsInit(const class QComboBox* combo);

} // namespace kelpo
