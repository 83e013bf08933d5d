#pragma once
// Small helpers the data pages share: controls made with the name and Tag of
// the design, a label/field grid to lay them out, the texts of a group put on
// a page, the code lists read into the window's lists, the message box and a
// few conversions of the stored values.
#include "controls/TRadioGroup.h"
#include "entry/pages/CodeListBinding.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class TSeriesState;

namespace kelpo {

class EntryServices;

// Names the widget and gives it its Tag (none for 0).
QWidget* nameControl(QWidget* w, const char* name, int tag = 0);

template <class W>
W* control(QWidget* parent, const char* name, int tag = 0)
{
    auto* w = new W(parent);
    nameControl(w, name, tag);
    return w;
}

QLabel* fieldLabel(QWidget* parent, const char* name, const QString& caption, int tag = 0);
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, int tag = 0);

// Label/field pairs, `pairs` of them side by side per line.
class PairGrid {
public:
    PairGrid(QWidget* host, int pairs = 2);
    QGridLayout* layout() const { return grid_; }
    void add(QWidget* label, QWidget* field);
    // A widget over the whole width on a line of its own.
    void addWide(QWidget* w);
    void finish(); // stretch below the last line

private:
    QGridLayout* grid_;
    int pairs_;
    int row_ = 0;
    int col_ = 0;
};

// A radio group as the code-list binding sees it.
class RadioGroupBinding : public CodeListRadio {
public:
    explicit RadioGroupBinding(TRadioGroup* group) : group_(group) {}
    void setItems(const QStringList& items) override { group_->setItems(items); }
    void setItemIndex(int index) override { group_->setItemIndex(index); }
    int itemIndex() const override { return group_->ItemIndex(); }

private:
    TRadioGroup* group_;
};

// Loads text group `group` in the loaded language and puts it on the widget.
void translatePageGroup(QWidget* w, int group);
// The same on one panel: its children and the children of its sub-panels.
void translatePanelGroup(QWidget* panel, int group);

// The code list of a field (valid entries, loaded language), kept as the
// window's list of that field.
CodeList readCodeList(TSeriesState& series, EntryServices& services, int field);
// The units allowed for a field, kept the same way.
CodeList readUnits(TSeriesState& series, EntryServices& services, int field);

// The message box with one button (or two), as the entry window shows it.
int showMessage(const QString& text, int buttons, int caption, int button2Caption = 0);
// Message n of the 90000 texts.
QString message(int n);

// A Windows colour value (0x00BBGGRR).
QColor windowsColour(int value);

// "dd.MM hh:mm" of a stored date-time text; empty when it is empty or no
// date-time.
QString shortStamp(const QString& dateTime);

// Whole number of a label's text; 0 when it holds none.
int labelNumber(const QLabel* label);

} // namespace kelpo

class QDateEdit;
class QPlainTextEdit;
class QScrollArea;

namespace kelpo {

class TAlignStringGrid;
class TTimeEdit;

// A date picker "dd.MM.yyyy" with its calendar.
QDateEdit* datePicker(QWidget* parent, const char* name, int tag = 0);
// A memo of a fixed height.
QPlainTextEdit* memo(QWidget* parent, const char* name, int tag = 0, bool readOnly = false, int height = 50);
// Seconds shown, ":" between the parts, English.
void setUpTimeEdit(TTimeEdit* t, bool seconds = true);
// Every data row emptied and one empty data row left.
void emptyGrid(TAlignStringGrid* grid);
// The page's contents inside a scroll box of that name; returns the widget
// to put them on.
QWidget* scrolledPage(QWidget* page, QScrollArea*& scroll, const char* name);
// The buttons side by side, left aligned.
QWidget* buttonBar(QWidget* parent, std::initializer_list<QWidget*> widgets);

} // namespace kelpo
