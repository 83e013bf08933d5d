/*
 * Supplies the entry pages with widgets, a label/field grid, code lists, translated texts and
 * conversions of stored date-times. Date-time texts take one path: stampParts splits them into day
 * and time, and parseStamp and shortStamp build on it, as do the setters of the date and time
 * edits through parseStamp. Code and unit lists come through the window's LoadedLists when there
 * is one, else straight from TBasicDataTable, and in both cases replace the list EntryServices
 * holds for the field. Memos are rewritten only when their text or their editing state differs
 * from a freshly set one.
 */
#include "entry/pages/PageForm.h"

#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "core/BasicDataTable.h"
#include "core/KelpoSession.h"
#include "controls/Meldung.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/LoadedLists.h"

#include <QComboBox>
#include <QLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kelpo {

namespace {
// The row that takes the spare height in FieldGrid. It is fixed far below the lines, so finish()
// can run before any line exists; the lines must stay above it.
constexpr int kLastRow = 999;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, int tag, bool wrap)
{
    auto* l = named(new QLabel(caption, parent), name, tag);
    l->setWordWrap(wrap);
    return l;
}

TXEdit* makeEdit(QWidget* parent, const char* name, int tag, TXEdit::TEing_art kind)
{
    auto* e = named(new TXEdit(parent), QLatin1String(name), tag);
    e->setEing_Art(kind);
    return e;
}

QPlainTextEdit* makeMemo(QWidget* parent, const QString& name, int tag, int height, bool readOnly)
{
    auto* m = control<QPlainTextEdit>(parent, name, tag);
    m->setReadOnly(readOnly);
    m->setFixedHeight(height);
    return m;
}

TComboBox* makeCombo(QWidget* parent, const char* name, int tag, bool editable)
{
    auto* c = named(new TComboBox(parent), QLatin1String(name), tag);
    c->setEditable(editable);
    return c;
}

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag)
{
    auto* b = control<QToolButton>(parent, name, tag);
    b->setText(caption);
    b->setAutoRaise(true);
    return b;
}

void keepRoomWhenHidden(const QList<QWidget*>& widgets)
{
    for (QWidget* w : widgets) {
        // sizePolicy() returns a copy, so the changed policy has to be set again to take effect.
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

void updateKeptRoom(const QList<QWidget*>& widgets)
{
    // Innermost layouts first: a hidden container's size hint is made of its
    // children's, which are as stale as its own.
    for (QWidget* w : widgets) {
        // findChildren lists a parent before its descendants; reversed, each child comes before
        // its parent, and the widget itself is done last.
        QList<QWidget*> all = w->findChildren<QWidget*>();
        std::reverse(all.begin(), all.end());
        all << w;
        for (QWidget* c : all) {
            if (QLayout* l = c->layout()) {
                // invalidate() drops the cached size hints, activate() computes the layout again,
                // and updateGeometry() then tells the layout around it to ask for the new size.
                l->invalidate();
                l->activate();
            }
            c->updateGeometry();
        }
    }
}

QWidget* buttonBar(QWidget* parent, const QList<QWidget*>& items)
{
    auto* bar = new QWidget(parent);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : items)
        h->addWidget(w);
    // The layout makes the items children of the bar; the stretch behind them takes the spare
    // width and keeps them at the left.
    h->addStretch(1);
    return bar;
}

// The label keeps its width whatever its text, so the widgets beside it don't move. Text that is
// too long is cut off; setPlacedText offers it in full as a tooltip.
void keepInPlace(QLabel* label, int width)
{
    label->setWordWrap(false);
    label->setFixedWidth(width);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void keepNumberInPlace(QLabel* number)
{
    // Room for five digits in the font the label has at this moment, plus 4 pixels; a font set
    // later does not change the width.
    keepInPlace(number, number->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 4);
}

void setPlacedText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

FieldGrid::FieldGrid(QWidget* host, int columns, Labels labels)
    : grid_(new QGridLayout(host)), columns_(columns), labels_(labels)
{
    if (labels_ == Above) {
        grid_->setVerticalSpacing(2);
        for (int c = 0; c < columns_; ++c)
            grid_->setColumnStretch(c, 1);
        // Above mode sets its bottom stretch here. In the other mode the constructor adds none, so
        // the page calls finish() itself.
        finish();
    } else {
        // The fields take the width, the labels what they need.
        for (int c = 0; c < columns_; ++c)
            grid_->setColumnStretch(2 * c + 1, 1);
    }
}

void FieldGrid::add(QWidget* label, QWidget* control, int span)
{
    // A line is closed only when the next field no longer fits: with 3 columns and col_ at 2, a
    // span of 2 would need 4 and starts a new line.
    if (col_ + span > columns_)
        newLine();
    if (labels_ == Above) {
        if (label)
            grid_->addWidget(label, row_, col_, 1, span);
        // The control goes in the row under its label, so a line takes two grid rows even when the
        // label is null.
        grid_->addWidget(control, row_ + 1, col_, 1, span);
    } else {
        if (label)
            grid_->addWidget(label, row_, 2 * col_, Qt::AlignTop);
        // A span covers the label columns it swallows: span 2 at col_ 0 puts the label in column 0
        // and the control in columns 1 to 3.
        grid_->addWidget(control, row_, 2 * col_ + 1, 1, 2 * span - 1);
    }
    col_ += span;
}

void FieldGrid::newLine()
{
    // Nothing happens on a line still empty, so repeated calls leave no gaps.
    if (col_ == 0)
        return;
    row_ += rowsPerLine();
    col_ = 0;
}

void FieldGrid::addWide(QWidget* w)
{
    newLine();
    grid_->addWidget(w, row_, 0, 1, labels_ == Above ? columns_ : 2 * columns_);
    // A wide widget takes a single grid row in both modes, hence 1 here and not rowsPerLine().
    ++row_;
}

void FieldGrid::finish()
{
    grid_->setRowStretch(kLastRow, 1);
}

void fillRadio(TRadioGroup* group, const CodeList& list, CodeListChoice choice)
{
    // The adapter only holds the group's pointer and is needed just for this call.
    RadioGroupBinding r(group);
    fillRadioGroup(r, list, choice);
}

CodeList loadFieldCodes(EntryServices& services, int field)
{
    auto read = [field] { return TBasicDataTable().BS_SVZ_Bez_liste(field, 0, sprache_geladen); };
    // Reads the lists of all fields in one go; the returned flag tells LoadedLists whether that
    // read succeeded.
    auto readAll = [](QHash<int, QStringList>& all) {
        bool ok = false;
        all = TBasicDataTable::BS_SVZ_alle_Listen(0, sprache_geladen, &ok);
        return ok;
    };
    LoadedLists* held = services.loadedLists();
    // A reference to the window's own list: the assignment below updates it, and the returned
    // CodeList is built from the same lines.
    QStringList& lines = services.codeList(field);
    lines = held ? held->fieldCodes(field, read, readAll) : read();
    return CodeList(lines);
}

CodeList loadUnitCodes(EntryServices& services, int field)
{
    auto read = [field] { return TBasicDataTable().getDimension(field, 0, sprache_geladen); };
    LoadedLists* held = services.loadedLists();
    QStringList& lines = services.codeList(field);
    lines = held ? held->codeList(LoadedLists::Kind::Unit, field, read) : read();
    return CodeList(lines);
}

void loadRadioCodes(TRadioGroup* group, EntryServices& services, int field)
{
    const CodeList list = loadFieldCodes(services, field);
    // One column per entry puts the buttons side by side; an empty list still gets one column.
    group->setColumns(qMax(1, list.count()));
    fillRadio(group, list, CodeListChoice::Default);
}

namespace {

TResultarray loadGroup(int group)
{
    TIBTable* table = NDM ? &NDM->IBTable_label : nullptr;
    if (uebersetzer)
        return uebersetzer->ermittel_Liste(table, sprache_geladen, group);
    TUebersetzer own;
    return own.ermittel_Liste(table, sprache_geladen, group);
}

} // namespace

void translateGroup(QWidget* w, int group)
{
    // The texts must be in the global list before the controls are translated, and they stay there
    // until the next group is loaded.
    liste_uebersetzungen_formular = loadGroup(group);
    translateControls(w, group);
}

void translateGroupPanel(QWidget* panel, int group)
{
    liste_uebersetzungen_formular = loadGroup(group);
    translatePanel(panel, group);
}

int showMessage(const QString& text, int buttons, int caption, int button2Caption)
{
    std::unique_ptr<TF_meldung> local;
    TF_meldung* box = F_meldung;
    if (!box) {
        local = std::make_unique<TF_meldung>();
        box = local.get();
    }
    // meldung takes the second button's caption before the box caption, the reverse of this
    // function's parameters.
    return box->meldung(text, buttons, 0, button2Caption, caption);
}

// The result is false in every case, so a save can return it directly. Cancel is enabled before
// the message appears, because the message sends the user to that button.
bool refuseWithoutParent(EntryServices& services, const QString& why)
{
    services.setCancelEnabled(true);
    showMessage(why + QStringLiteral("\n\nNothing was saved; what you typed is kept. Click \"") +
                    services.cancelCaption() + QStringLiteral("\" in the toolbar to drop it."),
                1, 3);
    return false;
}

QString message(int n)
{
    return liste_uebersetzungen_90000.value(n).text;
}

QColor windowsColour(int value)
{
    // Red is the lowest byte: kIngredientColour 7576979 is 0x739D93 and becomes red 147, green
    // 157, blue 115.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

namespace {

// The number of the n digits at `at`; -1 when one is not a digit.
int digitsAt(QStringView t, qsizetype at, qsizetype n)
{
    // The caller checks the length first, as t is read without a bounds check. At most four digits
    // are asked for, so the value can't overflow.
    int value = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "dd.MM.yyyy"; invalid otherwise.
QDate storedDate(QStringView t)
{
    // The usual form is read without the format parser: "05.03.2020" has its year at 6, month at 3
    // and day at 0. An impossible day such as 31.02. gives an invalid date.
    if (t.size() == 10 && t[2] == u'.' && t[5] == u'.') {
        const int y = digitsAt(t, 6, 4), m = digitsAt(t, 3, 2), d = digitsAt(t, 0, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(t.toString(), QStringLiteral("dd.MM.yyyy"));
}

// "HH:mm:ss", "HH:mm" or "H:mm:ss"; invalid otherwise.
QTime storedTime(QStringView t)
{
    // QTime takes no negative part: a non-digit gives an invalid time.
    if (t.size() == 8 && t[2] == u':' && t[5] == u':')
        return QTime(digitsAt(t, 0, 2), digitsAt(t, 3, 2), digitsAt(t, 6, 2));
    if (t.size() == 5 && t[2] == u':')
        return QTime(digitsAt(t, 0, 2), digitsAt(t, 3, 2));
    if (t.size() == 7 && t[1] == u':' && t[4] == u':')
        return QTime(digitsAt(t, 0, 1), digitsAt(t, 2, 2), digitsAt(t, 5, 2));
    // Only texts whose length or colons fit none of the forms above reach the slower parser.
    const QString text = t.toString();
    for (const char* f : {"HH:mm:ss", "HH:mm", "H:mm:ss"}) {
        const QTime tm = QTime::fromString(text, QLatin1String(f));
        if (tm.isValid())
            return tm;
    }
    return QTime();
}

} // namespace

namespace {

// The day and time of a stored date-time; false when it is none.
bool stampParts(const QString& text, QDate* d, QTime* tm)
{
    // The views below point into this string, so it has to live as long as they do.
    const QString trimmed = text.trimmed();
    const QStringView t(trimmed);
    // "05.03.2020 14:07" splits at the first space; a date without a time counts as midnight. *d
    // is written even when the result is false, so callers must check the result first.
    const qsizetype space = t.indexOf(u' ');
    *d = storedDate(space < 0 ? t : t.left(space));
    if (!d->isValid())
        return false;
    *tm = space < 0 ? QTime(0, 0) : storedTime(t.mid(space + 1));
    return tm->isValid();
}

} // namespace

QDateTime parseStamp(const QString& text)
{
    // A stored date-time belongs to no zone: read as local time, one in the
    // hour skipped when clocks go forward would be no time at all, and each
    // conversion asks the system for its zone.
    QDate d;
    QTime tm;
    return stampParts(text, &d, &tm) ? QDateTime(d, tm, Qt::UTC) : QDateTime();
}

QString shortStamp(const QString& dateTime)
{
    QDate d;
    QTime tm;
    if (!stampParts(dateTime, &d, &tm))
        return QString();
    // "dd.MM hh:mm" digit by digit: the format parser is slow for every
    // activity of a series.
    QString s(11, Qt::Uninitialized);
    // The string starts uninitialized with the 11 characters of a text like "05.03 14:07", so the
    // call has to write every one of them.
    rowvalues::putShortStamp(s.data(), d.day(), d.month(), tm.hour(), tm.minute());
    return s;
}

void setUpTime(TTimeEdit* edit, bool seconds)
{
    edit->setSekunde(seconds);
    edit->setTrenner(QLatin1Char(':'));
    edit->setSprache(TTimeEdit::Englisch);
}

void setTimeOf(TTimeEdit* edit, const QString& stamp)
{
    const QDateTime dt = parseStamp(stamp);
    // A stamp that can't be read empties the edit instead of leaving the time of the record
    // before.
    edit->setZeit(dt.isValid() ? fromQTime(dt.time()) : EmptyDateTime);
}

void setStampOf(TDateEdit* date, TTimeEdit* time, const QString& stamp)
{
    // Day and time stand or fall together: with "05.03.2020 xx" both edits are emptied, although
    // the day alone could be read.
    const QDateTime dt = parseStamp(stamp);
    date->setDatum(dt.isValid() ? fromQDate(dt.date()) : EmptyDateTime);
    time->setZeit(dt.isValid() ? fromQTime(dt.time()) : EmptyDateTime);
}

QDate storedSeriesDate(const QString& stored)
{
    QString text = stored;
    text.remove(QLatin1Char('\''));
    const QDateTime stamp = parseStamp(text);
    // If only the time part is unreadable, the day is still taken from the first ten characters:
    // "05.03.2020 xx" gives 5 March 2020. Quotes are removed before, as they would shift those
    // characters.
    return stamp.isValid() ? stamp.date() : QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
}

QDate seriesBeginDate(const TSeriesState& series, EntryServices& services)
{
    const QDate shown = services.seriesBegin();
    // The date the window shows wins over the stored one, which serves only when the shown one is
    // invalid.
    return shown.isValid() ? shown : storedSeriesDate(series.measurementData.ST_0042_DATE_BEGIN);
}

namespace {

// True only if setting the text would change nothing: no undo or redo steps, no edit mark, no
// focus or extra selections, cursor and scroll bars at the start, and the same text.
bool showsAsSet(const QPlainTextEdit* memo, const QString& text)
{
    const QTextDocument* doc = memo->document();
    if (doc->isUndoAvailable() || doc->isRedoAvailable() || doc->isModified() || memo->hasFocus() ||
        !memo->extraSelections().isEmpty())
        return false;
    const QTextCursor cursor = memo->textCursor();
    if (cursor.position() != 0 || cursor.hasSelection() || memo->verticalScrollBar()->value() != 0 ||
        memo->horizontalScrollBar()->value() != 0)
        return false;
    return text.isEmpty() ? doc->isEmpty() : memo->toPlainText() == text;
}

} // namespace

void clearMemo(QPlainTextEdit* memo)
{
    if (!showsAsSet(memo, QString()))
        memo->clear();
}

void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    // Equal text alone is not enough to skip the call: after typing, setPlainText is still needed
    // to drop the undo steps and put the cursor back to the start.
    if (!showsAsSet(memo, text))
        memo->setPlainText(text);
}

int labelNumber(const QLabel* label)
{
    bool ok = false;
    const int n = label ? label->text().trimmed().toInt(&ok) : 0;
    // A null label and a text that is no whole number both give 0, the same as a label showing
    // "0".
    return ok ? n : 0;
}

void emptyGrid(TAlignStringGrid* grid)
{
    grid->emptyRows();
}

void fitGridRows(TAlignStringGrid* grid, int dataRows)
{
    // One header row plus at least one data row: 0 records give 2 rows, 5 give 6.
    grid->setRowCount(std::max(1, dataRows) + 1);
}

QWidget* scrolledPage(QWidget* page, QScrollArea*& scroll, const QString& name)
{
    // The page must not have a layout yet. Contents belong on the returned inner widget, which
    // follows the width of the scroll box; scroll is set for the caller.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = control<QScrollArea>(page, name);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return inner;
}

bool needsInit(const QComboBox* combo)
{
    // A filled combo is read again while ini_neu is set; without a Session the entry count alone
    // decides.
    return combo->count() == 0 || (Session && Session->ini_neu);
}

} // namespace kelpo
