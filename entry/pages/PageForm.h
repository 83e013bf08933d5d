#pragma once
// Building blocks of the data pages: controls named as the design names them
// (objectName, Tag), a grid of labelled fields, the code lists a loader reads
// into the window's lists, the text group of a page, the message box and a
// few conversions of the stored values.
#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "entry/pages/CodeListBinding.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class TSeriesState;

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class TComboBox;

namespace kelpo {

class EntryServices;
class TAlignStringGrid;
class TDateEdit;
class TTimeEdit;

// The control under its design name; tag 0 leaves it without a Tag.
template <class W>
W* named(W* w, const QString& name, int tag = 0)
{
    w->setObjectName(name);
    if (tag)
        w->setProperty("tag", tag);
    return w;
}

// A new control of that kind under its design name.
template <class W>
W* control(QWidget* parent, const QString& name, int tag = 0)
{
    return named(new W(parent), name, tag);
}

// A label; field labels carry the field number as Tag. Labels beside their
// fields wrap long captions.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, int tag = 0, bool wrap = false);

// The field controls of the pages.
TXEdit* makeEdit(QWidget* parent, const char* name, int tag, TXEdit::TEing_art kind = TXEdit::vAll);
QPlainTextEdit* makeMemo(QWidget* parent, const QString& name, int tag = 0, int height = 48, bool readOnly = false);
TComboBox* makeCombo(QWidget* parent, const char* name, int tag, bool editable = false);

// Fields that a choice shows or hides keep their room while hidden, so that
// the form does not move under the mouse when they come.
void keepRoomWhenHidden(const QList<QWidget*>& widgets);
// After the contents of such hidden widgets changed (lists filled): their
// kept room follows, inner ones first in `widgets`. A hidden widget's layout
// does not tell its parent by itself.
void updateKeptRoom(const QList<QWidget*>& widgets);

// A speed button with its caption (and Tag when not 0).
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag = 0);
// The widgets side by side, left aligned, in a panel of its own.
QWidget* buttonBar(QWidget* parent, const QList<QWidget*>& items);
// A label in a bar of step buttons that keeps its width whatever it shows
// (one line, cut at `width`; the whole text is its tool tip), so that the
// buttons after it stay where the mouse is.
void keepInPlace(QLabel* label, int width);
// keepInPlace with room for a running number of five digits.
void keepNumberInPlace(QLabel* number);
// Shows `text` in a label made by keepInPlace.
void setPlacedText(QLabel* label, const QString& text);

// Label/field cells, `columns` fields to a line: the label above its field,
// or beside it.
class FieldGrid {
public:
    enum Labels { Above, Beside };
    FieldGrid(QWidget* host, int columns, Labels labels = Above);
    QGridLayout* layout() const { return grid_; }
    // Places a field with its label (the label may be null) in the next cell;
    // span widens it over several cells.
    void add(QWidget* label, QWidget* control, int span = 1);
    // Ends the line: the next field starts a new one.
    void newLine();
    // A widget over the whole width of a line of its own.
    void addWide(QWidget* w);
    // Room left over goes below the fields, not between them. Grids with
    // labels above ask for it from the start.
    void finish();

private:
    int rowsPerLine() const { return labels_ == Above ? 2 : 1; }

    QGridLayout* grid_;
    int columns_;
    Labels labels_;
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
void fillRadio(TRadioGroup* group, const CodeList& list, CodeListChoice choice);

// The code list of a field (valid entries, loaded language), read into the
// window's list of that field and returned. A failed read leaves it empty.
CodeList loadFieldCodes(EntryServices& services, int field);
// The units allowed for a field, likewise.
CodeList loadUnitCodes(EntryServices& services, int field);
// A field's code list read the same way onto a radio group, one column a
// choice, its default chosen.
void loadRadioCodes(TRadioGroup* group, EntryServices& services, int field);

// Loads text group `group` in the loaded language and puts it on the
// controls of `w` (the labels by their Tags).
void translateGroup(QWidget* w, int group);
// The same on one panel: its children and the children of its sub-panels.
void translateGroupPanel(QWidget* panel, int group);

// The message box with one button (or two), as the entry window shows it.
int showMessage(const QString& text, int buttons, int caption, int button2Caption = 0);
// Message n of the 90000 texts.
QString message(int n);
// A record typed on a page whose series holds no record it belongs to (a
// measure without a location, a source without an activity): the message
// says why and that the toolbar's Cancel, enabled for it, drops the input.
// False, to refuse the commit.
bool refuseWithoutParent(EntryServices& services, const QString& why);

// A Windows colour value (0x00BBGGRR).
QColor windowsColour(int value);

// A stored date-time text ("dd.MM.yyyy", with " HH:mm" or " HH:mm:ss");
// invalid when empty or no date-time.
QDateTime parseStamp(const QString& text);
// A date of the stored series header (it may hold it as a quoted literal);
// invalid when empty.
QDate storedSeriesDate(const QString& stored);
// The series' begin date: the header page's, else the stored header's (which
// may hold it as a quoted literal); invalid when the series has none.
QDate seriesBeginDate(const TSeriesState& series, EntryServices& services);
// "dd.MM hh:mm" of a stored date-time text; empty when it is empty or no
// date-time.
QString shortStamp(const QString& dateTime);
// The time edits of the pages: separator ':', English, seconds as asked.
void setUpTime(TTimeEdit* edit, bool seconds = true);
// The time of a stored date-time, or no time when it has none.
void setTimeOf(TTimeEdit* edit, const QString& stamp);
// The date and the time of a stored date-time in a date and a time box.
void setStampOf(TDateEdit* date, TTimeEdit* time, const QString& stamp);

// Empties a memo as its clear() does, and shows a text as its
// setPlainText() does. A memo that shows that text already, with nothing to
// undo or redo, its cursor and view at the start and no focus (a handler may
// take a change of the focused memo for typing), is left as it is: the text
// set again lays its document out anew, and it would only signal textChanged.
void clearMemo(QPlainTextEdit* memo);
void setMemoText(QPlainTextEdit* memo, const QString& text);

// Whole number of a label's text; 0 when it holds none.
int labelNumber(const QLabel* label);

// Every data row emptied and one empty data row left.
void emptyGrid(TAlignStringGrid* grid);
// The header and `dataRows` rows, no blank rows below them; a grid without
// data keeps one empty row under its fixed one.
void fitGridRows(TAlignStringGrid* grid, int dataRows);
// The page's contents inside a scroll box of that name; returns the widget
// to put them on.
QWidget* scrolledPage(QWidget* page, QScrollArea*& scroll, const QString& name);

// Whether the init part of a page whose first combo is `combo` runs: when
// it has no items or new texts were asked for.
bool needsInit(const QComboBox* combo);

} // namespace kelpo
