#pragma once
// The record cycle of every sub-record page: one row of an in-memory list is
// shown in the page's controls at a time; a number label holds the shown
// row's 1-based position ("0" nothing shown, count + 1 a new row not in the
// list yet). OK commits the controls into the list (replace or append). Leaving the
// shown row commits it exactly as OK does: New, Right, Left, Copy and a
// grid line chosen (leaveForLine) commit first, and a refusal (the page has
// said why) stops the command with the row and its edits still shown. Only
// Cancel drops edits: it shows the list's row again, and drops a new row
// that is not in the list (a refused one too). Leaving a row the user
// typed nothing into refuses nothing and says nothing; a new one (its form
// as New or an empty load left it) is not stored. Paste fills the controls from the
// copied row. Nothing here writes to the database: the page's save does.
//
// A page declares:
//   - its list, number label, optional index field, OK and paste buttons,
//     copy slot;
//   - its field table (control, row field, how shown and read back, whether
//     the paste takes it): CycleField; a row field of another type than
//     QString goes through cycleField (a typed member or a getter/setter);
//   - the key controls whose emptiness skips a commit; the form whose
//     untouched state after New skips it too;
//   - how a row's id and running number are read and set (the id rule:
//     last id + 1, "1" for the first, or its own nextId);
//   - hooks: check (refuse with a message), clear, the extra show, the grid
//     fill, the after-commit step (parent ids, child node, selectors), the
//     extra paste, the Cancel of a page showing "0", the step after the
//     commit of Left and Right;
//   - where it differs from the common cycle: a list that hangs on a parent
//     (listOf), its own append (appendRow), steps that do not commit or
//     show the last row again, a New that appends at once, a state in which
//     there is nothing to commit (skip), where an unnamed number commits
//     to, the identity the copy slot keeps (copyIdOf).
// The order step over a parent list (the page's parent shown before or
// after) is a ParentStep beside the cycle.
//
// The copy slot remembers the copied row's identity (series and id), not a
// list position: the paste takes that row, or does nothing when it is gone
// or another series is open.
//
// What the user types is kept by the record's key as well (RecordInput):
// each commit notes the fields whose controls the user changed since the
// row was shown, on the row's key (keyOf); the shown form's uncommitted
// edits count on the shown row. A row appended since the rows were last
// stored or read is a new record.
#include "entry/CopySlot.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/RecordInput.h"
#include "platform/Abort.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace kelpo {

class TAlignStringGrid;
class TDateEdit;
class TRadioGroup;
class TTimeEdit;

// The control side of one field: show a text, read it back, empty it.
// The factories below cover the page controls; a page may build its own.
struct FieldIo {
    std::function<void(const QString&)> show;
    std::function<QString()> read;
    std::function<bool()> isEmpty;
    // The controls showing it, the one its caption names first.
    std::vector<QWidget*> widgets = {};
    // A value as the controls show it (a code's text); the value when unset.
    std::function<QString(const QString&)> text = {};
};

// Texts of line edits, memos and editable combos.
FieldIo textIo(QLineEdit* edit);
FieldIo textIo(QPlainTextEdit* memo);
FieldIo textIo(QComboBox* combo);
FieldIo textIo(QLabel* label);
// A code-list combo: shown at the code's position; read back by its text,
// by its position or by its item data (the list is looked up at each use so
// that the page may refill it).
enum class CodeRead { ByText, ByPosition, ByItemData };
FieldIo codeIo(QComboBox* combo, std::function<const CodeList&()> list, CodeRead read);
// A code-list radio group: shown at the code's position, read by position
// (no choice reads as the empty code).
FieldIo codeIo(TRadioGroup* group, std::function<const CodeList&()> list);
// The same over a page's own list object, which a refill keeps.
FieldIo codeIo(QComboBox* combo, const CodeList& list, CodeRead read);
FieldIo codeIo(TRadioGroup* group, const CodeList& list);
// The caption a message names a field by: its label's, and the caption of
// its tab when another field of its page has the same caption.
QString distinctFieldCaption(const QWidget* field);
// True, after the message naming the field and with the focus on it, when
// `field` holds more than `length` characters.
bool refusesTooLong(QWidget* field, qsizetype typed, int length);
// The column a field stores, as its page's field list names it (the
// dynamic property "column"); empty when none is named.
QString storedColumnOf(const QWidget* field);
// A page's field list: each field (by object name, below `page`) and the
// column it stores; a field that stores no column (a search or a shown
// value) is listed with an empty column. Names a page variant lacks are
// passed over.
struct FieldColumn {
    const char* field;
    const char* column;
};
void nameColumns(QWidget* page, std::initializer_list<FieldColumn> list);
// One field and its column, for fields built at run time.
void nameColumn(QWidget* field, const QString& column);
// The field is listed as storing no column.
bool storesNoColumn(const QWidget* field);
// The characters the column a field stores holds (ColumnLengths); 0 when
// it names none or one that holds no text.
int textLimit(const QWidget* field);
// A line edit, memo or editable combo holding more than its textLimit:
// refused as refusesTooLong does.
bool refusesTooLongText(QWidget* field);
// The fields of a form a user types text into: line edits and memos that
// are not read-only, editable combos.
QList<QWidget*> textFieldsIn(const QWidget* form);
// The first text field of `form` that holds more than its column takes
// refuses it (refusesTooLongText); false when every text fits.
bool refusesTooLongTextsIn(const QWidget* form);
// A date or time panel of `form` whose parts hold no date (time) and are
// not all empty is refused naming the field and the form it takes, brought
// into view with the focus in it. The others are completed as leaving them
// does, so that what is stored is what the panel shows once left; the one
// holding the focus runs its leave step (OnExit) as leaving it would.
// Panels hidden by a choice of the form are not asked.
bool refusesUnfinishedDatesIn(const QWidget* form);
// A time whose date box (DTP_ beside TE_) is empty is refused naming the
// field, its date box brought into view with the focus: a time alone
// stores nothing, and is never dropped unsaid.
bool refusesTimeWithoutDateIn(const QWidget* form);
// While that leave step runs: what the commit itself refuses (a stop
// before its start) is left to the commit's message.
bool commitRunsLeaveStep();
// A stop before its start is no measurement: refused with message 72's
// words naming both fields, the stop's date brought into view with the
// focus; the four boxes count as left, so that leaving them unchanged says
// nothing again. False when either lacks its date or its time.
bool refusesStopBeforeStart(TDateEdit* startDate, TTimeEdit* startTime, TDateEdit* stopDate, TTimeEdit* stopTime);
// The characters of a text as a text column counts them (a character
// outside the basic plane is one, not two).
qsizetype characterCount(const QString& text);

// A row value as the controls show it, and back. A code or number field
// that holds no value is -1 in memory (an absent code).
template <class T>
struct CycleValue;

template <>
struct CycleValue<QString> {
    static QString text(const QString& v) { return v; }
    static QString value(const QString& t) { return t; }
};

template <>
struct CycleValue<int> {
    static QString text(int v) { return QString::number(v); }
    static int value(const QString& t)
    {
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok ? v : -1;
    }
};

template <class Row>
struct CycleField {
    FieldIo io;
    QString Row::*member = nullptr;
    bool paste = true;  // the paste copies it
    // A row value that is no QString member (a typed member, a value of a
    // part of the row): read and written through these instead of `member`.
    std::function<QString(const Row&)> get = nullptr;
    std::function<void(Row&, const QString&)> set = nullptr;
    // An empty control (io.isEmpty) leaves the row's value as it is.
    bool keepWhenEmpty = false;

    QString value(const Row& r) const { return get ? get(r) : r.*member; }
    void assign(Row& r, const QString& text) const
    {
        if (set)
            set(r, text);
        else
            r.*member = text;
    }
};

// A field over a member of any type CycleValue converts.
template <class Row, class T>
CycleField<Row> cycleField(FieldIo io, T Row::*member, bool paste = true)
{
    CycleField<Row> f;
    f.io = std::move(io);
    f.paste = paste;
    f.get = [member](const Row& r) { return CycleValue<T>::text(r.*member); };
    f.set = [member](Row& r, const QString& t) { r.*member = CycleValue<T>::value(t); };
    return f;
}

// A field through a getter and a setter of the row's text.
template <class Row>
CycleField<Row> cycleField(FieldIo io, std::function<QString(const Row&)> get,
                           std::function<void(Row&, const QString&)> set, bool paste = true)
{
    CycleField<Row> f;
    f.io = std::move(io);
    f.paste = paste;
    f.get = std::move(get);
    f.set = std::move(set);
    return f;
}

// The label's number; "0" for anything that is none.
int cycleNumber(const QLabel* label);

// The refusal of a typed record whose key fields are all empty.
void refuseMissingKey();

// What the user can change in the controls below `form` (texts, choices,
// ticks, dates), in an order fixed per control (showing a tab, which raises
// its page, does not change it): equal states mean nothing was typed.
QStringList formState(const QWidget* form);
// One widget's part of formState.
void addFormState(QStringList& state, const QWidget* w);

// The caption of a field's first control; empty when it names none.
QString captionOfField(const FieldIo& io);
// A record's text as a message names it: on one line, at most 40
// characters (cut with "...").
QString shortRecordName(const QString& text);
// The named controls of a record's form outside its field table and
// `notOfRecord` (FieldValues): name -> value.
QHash<QString, QString> formControls(const QWidget* form, const std::vector<QWidget*>& leaveOut);
// Both on one walk of the form.
QHash<QString, QString> formControls(const QWidget* form, const std::vector<QWidget*>& leaveOut, QStringList& state);
// Control `name` of a form: its caption, a value as it shows, a value put
// in as a loader puts it.
QString formControlCaption(const QWidget* form, const QString& name);
QString formControlText(const QWidget* form, const QString& name, const QString& value);
void putFormControl(QWidget* form, const QString& name, const QString& value);
// Tells the page that the user chose what control `w` shows (a combo box's
// item, a radio group's item), as a user's choice tells it; nothing for
// other controls or no choice.
void announceChoice(QWidget* w);
// A line of `grid` chosen with the mouse: a left click let go over a line,
// or a double click. `chosen` gets the line marked before the press (0 when
// none is known).
void onLineChosen(TAlignStringGrid* grid, const std::function<void(int before)>& chosen);

template <class Row>
class RecordCycle : public RecordInput {
public:
    using List = std::vector<std::unique_ptr<Row>>;

    // ---- What the page declares ----
    List* list = nullptr;
    QLabel* number = nullptr;
    int* index = nullptr;                 // mirrors the shown number when set
    QAbstractButton* okButton = nullptr;  // its sender only shows a refusal
    QAbstractButton* pasteButton = nullptr;
    CopySlot* copySlot = nullptr;
    std::vector<CycleField<Row>> fields;
    // All empty: an untouched form commits nothing; a typed one is refused
    // with message 60 (a key is missing).
    std::vector<FieldIo> keys;
    // The controls a record is typed into. A row whose form still holds
    // what its showing (or New, or an empty load: markBlank) left there is
    // untouched: leaving it refuses nothing and says nothing, and leaving
    // an untouched new row stores nothing (OK stores what it proposes).
    // Unset: every row counts as typed.
    QWidget* form = nullptr;
    int leftMinimum = 2;                  // rows needed before Left moves
    // The list of the moment, for a list that hangs on a parent row; `list`
    // when unset.
    std::function<List*()> listOf;

    // The series table a row is stored in (storedTable); empty: none.
    QString table;
    std::function<QString(const Row&)> idOf;
    std::function<void(Row&, const QString&)> setId;
    std::function<void(Row&, int)> setRunning;
    // The id of an appended row; default: the last row's id + 1, "1" first.
    std::function<QString()> nextId;
    // The open series' number (the copy slot's series).
    std::function<QString()> seriesId;
    // The key of a row in the grid's line (showById); idOf when unset.
    std::function<QString(const Row&)> gridKeyOf;
    // The page's own append of an empty row (ids, running number, tree);
    // nullptr appends nothing. Unset: setId, setRunning.
    std::function<Row*()> appendRow;

    // Where a commit puts the controls when the shown number names no row.
    enum class Unnamed {
        FirstOrAppend,  // "0" is the first row, a number beyond appends
        Append,         // "0" and a number beyond append
        AppendToEmpty,  // only an empty list takes a new row
    };
    Unnamed unnamed = Unnamed::FirstOrAppend;
    // Right on the last row shows it again.
    bool stepReshows = false;
    // New appends an empty row at once (no commit first); newAllowed may
    // refuse it, newRowAdded completes it (parent ids, tree node).
    bool newAppends = false;
    std::function<bool()> newAllowed;
    std::function<void(Row&)> newRowAdded;

    // Nothing to commit and nothing refused (a row the form cannot hold
    // yet): the command goes on without a commit, without a message.
    std::function<bool(QObject* sender)> skip;
    // Refuses the shown row with its own message: false stops the commit,
    // and for a sender other than OK the command that called it.
    std::function<bool(QObject* sender)> check;
    // The identity the copy slot keeps of a row; default idOf.
    std::function<QString(const Row&)> copyIdOf;
    // Left and Right: runs after their commit, before the next row is shown.
    std::function<void()> afterStepCommit;
    // Runs before the row is replaced or appended (a child node, ...).
    std::function<void()> beforeCommit;
    // Runs after the controls are read into the row (parent ids, grid,
    // tree, selectors); `appended` for a new row.
    std::function<void(Row&, bool appended)> afterCommit;
    std::function<void()> clear;
    // Runs before a row is shown (a page that shows on a cleared form).
    std::function<void()> beforeShow;
    // The page's own part of showing a row (after the field table).
    std::function<void(Row&)> showExtra;
    // The page's own part of a paste (after the field table).
    std::function<void(const Row&)> pasteExtra;
    // Cancel on a page showing "0": reload or clear.
    std::function<void()> cancelAtZero;
    QWidget* firstField = nullptr;
    // The key of a row among the rows of every parent (a list that hangs on
    // a parent puts the parent's key in front); idOf when unset.
    std::function<QString(const Row&)> keyOf;
    // Every row held in memory, of every parent; the list of the moment
    // when unset.
    std::function<std::vector<Row*>()> allRows;
    // The key of the parent row whose list the page shows (the part of a
    // key in front of its last "/"); unset: the list hangs on no parent.
    std::function<QString()> parentKey;
    // Controls of the form that belong to no record of the list (a parent's
    // selector, another record's values shown beside the record's own).
    std::vector<QWidget*> notOfRecord;
    // Each field's value in the row other series share (a product's master
    // row) as this window read it: a typed field whose shared value changed
    // elsewhere since does not go back. Unset: the row shares nothing.
    std::function<std::vector<QString>(const Row&)> sharedOf;
    // How a message names a record: its kind ("Activity"; empty: "record")
    // and what the user sees of it besides its number (its text, name).
    QString noun;
    std::function<QString(const Row&)> nameOf;
    // The same for a record its fields do not name (a line by its product):
    // by its key.
    std::function<QString(const QString& key)> nameOfKey;
    // The list is renumbered at a delete elsewhere (the other workstation's
    // save closes the gap): a number that comes back names another record,
    // even one that holds the same values, so a record is the one typed
    // into only while its whole list is stored as it was read.
    bool renumbered = false;

    // ---- The cycle ----
    // A control of the page the cycle is on.
    const QWidget* anchor() const { return form ? form : number; }
    int count() const { return int(rows().size()); }
    int shown() const { return cycleNumber(number); }
    Row* row(int n) const { return n >= 1 && n <= count() ? rows()[n - 1].get() : nullptr; }
    List& rows() const { return listOf ? *listOf() : *list; }

    // The 0-based position of a row of the list; -1 when it is none.
    int indexOf(const Row* r) const
    {
        for (int i = 0; i < count(); ++i)
            if (rows()[i].get() == r)
                return i;
        return -1;
    }

    void setNumber(int n)
    {
        number->setText(QString::number(n));
        if (index)
            *index = n;
    }

    // Shows row n (1-based) in the controls with its number.
    void show(int n)
    {
        Row* r = row(n);
        if (!r)
            return;
        setNumber(n);
        lastShown_ = n;
        showRow(*r);
    }

    // Fills the controls from a row; the number label stays.
    void showRow(Row& r)
    {
        // A page read while another is shown shows its row when it loads
        // again to be shown.
        if (EntryPage::displayHeldBack(anchor()))
            return;
        if (beforeShow)
            beforeShow();
        for (const auto& f : fields)
            f.io.show(f.value(r));
        if (showExtra)
            showExtra(r);
        markShown(false);
    }

    bool keysEmpty() const
    {
        if (keys.empty())
            return false;
        for (const auto& k : keys)
            if (!k.isEmpty())
                return false;
        return true;
    }

    // The form as it is now is an untouched new row (a page that shows an
    // empty new row itself calls it after filling the form).
    void markBlank() { markShown(true); }

    // Nothing typed since the shown row was shown, set up or committed; a
    // page that has not shown its rows since it was read holds nothing typed.
    bool untouched() const
    {
        return EntryPage::displayPending(anchor()) || (shown_ && formState(form) == *shown_);
    }

    // The commit. Returns the committed row, nullptr when nothing was
    // committed. A refusal for a sender other than the OK button aborts the
    // caller silently (the check has shown why).
    Row* commit(QObject* sender)
    {
        // A hook of this commit that saves the window (which commits the
        // shown row) finds the row being committed already.
        if (committing_)
            return nullptr;
        EntryPage::OneMessagePerFault once;
        struct Guard {
            bool& on;
            explicit Guard(bool& b) : on(b) { on = true; }
            ~Guard() { on = false; }
        } guard(committing_);
        if (keysEmpty()) {
            // A form the user typed into is a record whatever page shows it:
            // without its key it is refused, never dropped unseen.
            if (!form || untouched())
                return nullptr;
            refuseMissingKey();
            if (sender != okButton)
                throw SilentAbort();
            return nullptr;
        }
        if (skip && skip(sender))
            return nullptr;
        // Untouched and left: there is nothing to commit. A new row is not
        // stored; a stored one stays in the list exactly as it was read, so
        // that looking never rewrites it (nor claims the series).
        if (sender != okButton && untouched())
            return nullptr;
        // An unfinished date or time and a text longer than its column are
        // refused naming the field, on every page alike, before the page's
        // own checks.
        if (refusesUnfinishedDatesIn(form) || refusesTimeWithoutDateIn(form) || refusesTooLongTextsIn(form) ||
            (check && !check(sender))) {
            if (sender != okButton)
                throw SilentAbort();
            return nullptr;
        }
        if (beforeCommit)
            beforeCommit();
        int n = shown();
        if (n == 0 && unnamed == Unnamed::FirstOrAppend)
            n = 1;
        Row* r = row(n);
        const bool appended = r == nullptr;
        if (appended) {
            if (unnamed == Unnamed::AppendToEmpty && count() > 0)
                return nullptr;
            r = append();
            if (!r)
                return nullptr;
            n = count();
        }
        setNumber(n);
        lastShown_ = n;
        const std::vector<QString> before = valuesOf(*r);
        const std::vector<int> changed = changedFields();
        const std::vector<TypedControl> controls = changedControls();
        readFields(*r);
        noteTyped(*r, n, before, changed, controls);
        const QString noted = keyFor(*r);
        if (afterCommit)
            afterCommit(*r, appended);
        // A hook that saves the window may meet a refused save whose
        // reopening reads every list anew: the row is gone then.
        if (const std::vector<Row*> held = heldRows(); std::find(held.begin(), held.end(), r) == held.end())
            return nullptr;
        // A new row gets the rest of its ids (its parent's) in the hook.
        if (const QString key = keyFor(*r); key != noted)
            for (TypedRecord& t : typed_)
                if (t.key == noted)
                    t.key = key;
        markShown(false);
        return r;
    }

    // The commit of a command that leaves the shown row (a step, a delete
    // of a part of it, a grid line chosen): false when the row was refused,
    // which ends the command; the row stays shown with its edits. A page
    // whose OK does more than the commit passes its OK as `commitShown`.
    bool leave(QObject* sender, const std::function<void(QObject*)>& commitShown = {})
    {
        try {
            if (commitShown)
                commitShown(sender);
            else
                commit(sender);
            return true;
        } catch (const SilentAbort&) {
            return false;
        }
    }

    // A grid line chosen: the shown row is left first, then the line the
    // user chose (the commit may refill the grid) is the grid's line again.
    template <class Grid>
    bool leaveForLine(Grid* grid, const std::function<void(QObject*)>& commitShown = {})
    {
        const int line = grid->Row();
        if (!leave(grid, commitShown))
            return false;
        if (line >= 1 && line < grid->RowCount())
            grid->setRow(line);
        return true;
    }

    // The page's grid: a line chosen with the mouse leaves the shown row and
    // `showLine` shows the line's record, so that the mark and the form show
    // the same one. A refused leave marks the shown row's line again.
    template <class Grid>
    void showChosenLines(Grid* grid, const std::function<void()>& showLine,
                         const std::function<void(QObject*)>& commitShown = {})
    {
        onLineChosen(grid, [this, grid, showLine, commitShown](int before) {
            if (leaveForLine(grid, commitShown))
                showLine();
            else if (before >= 1 && before < grid->RowCount())
                grid->setRow(before);
        });
    }

    // The controls of the field table into a row (no hooks, no list).
    void readFields(Row& r) const
    {
        for (const auto& f : fields)
            if (!(f.keepWhenEmpty && f.io.isEmpty()))
                f.assign(r, f.io.read());
    }

    QString lastIdPlusOne() const
    {
        if (rows().empty())
            return QStringLiteral("1");
        return QString::number(idOf(*rows().back()).trimmed().toLongLong() + 1);
    }

    // An empty row at the end of the list, by the page's append or the id
    // rule; nullptr when none was appended.
    Row* append()
    {
        Row* r = nullptr;
        if (appendRow) {
            r = appendRow();
        } else {
            auto fresh = std::make_unique<Row>();
            setId(*fresh, nextId ? nextId() : lastIdPlusOne());
            rows().push_back(std::move(fresh));
            r = rows().back().get();
            setRunning(*r, count());
        }
        if (r)
            appended_.insert(r);
        return r;
    }

    // New: commit the shown row, then an empty form numbered count + 1 (or,
    // with newAppends, an empty row appended and shown).
    void newRow(QObject* sender)
    {
        swallow([&] {
            commit(sender);
            if (newAppends) {
                if (newAllowed && !newAllowed())
                    return;
                Row* r = append();
                if (!r)
                    return;
                if (newRowAdded)
                    newRowAdded(*r);
                setNumber(count());
            } else {
                setNumber(count() + 1);
            }
            if (clear)
                clear();
            markBlank();
            if (firstField && firstField->isVisible())
                firstField->setFocus();
        });
    }

    // A step from a new record (not in the list yet) commits it and steps
    // on every page alike, whatever the list holds; a refusal says why.
    bool showsNew() const { return shown() > count() || (shown() == 0 && form && !untouched()); }

    void right(QObject* sender)
    {
        swallow([&] {
            if (rows().empty() && !showsNew())
                return;
            commit(sender);
            if (afterStepCommit)
                afterStepCommit();
            const int n = shown();
            if (n < count())
                show(n + 1);
            else if (stepReshows)
                show(n);
        });
    }

    void left(QObject* sender)
    {
        swallow([&] {
            if (count() < leftMinimum && !showsNew())
                return;
            commit(sender);
            if (afterStepCommit)
                afterStepCommit();
            int n = shown();
            if (n > 1)
                --n;
            show(std::min(n, count()));
        });
    }

    // A grid line chosen: the row with that id, no commit.
    void showById(const QString& id)
    {
        if (id.trimmed().isEmpty())
            return;
        for (int i = 0; i < count(); ++i)
            if ((gridKeyOf ? gridKeyOf(*rows()[i]) : idOf(*rows()[i])).trimmed() == id.trimmed()) {
                show(i + 1);
                return;
            }
    }

    void copy(QObject* sender)
    {
        swallow([&] {
            if (rows().empty())
                return;
            commit(sender);
            if (Row* r = row(shown())) {
                copySlot->series = seriesId ? seriesId() : QString();
                copySlot->id = copyIdOf ? copyIdOf(*r) : idOf(*r);
                if (pasteButton)
                    pasteButton->setEnabled(true);
            }
        });
    }

    // The copied row, when it is still in the list of the same series.
    const Row* copied() const
    {
        if (!copySlot || copySlot->isEmpty())
            return nullptr;
        if (seriesId && copySlot->series != seriesId())
            return nullptr;
        for (const auto& r : rows())
            if ((copyIdOf ? copyIdOf(*r) : idOf(*r)) == copySlot->id)
                return r.get();
        return nullptr;
    }

    // The paste button after a load: enabled while the copied row is in the
    // list. A row copied in another series is not pasted here: the button
    // stays enabled, and its click says why (a disabled button shows no hint).
    void followCopy()
    {
        if (!pasteButton)
            return;
        if (!pasteButton->property("hint").isValid())
            pasteButton->setProperty("hint", pasteButton->toolTip());
        pasteButton->setEnabled(copied() != nullptr || copiedElsewhere());
        pasteButton->setToolTip(copiedElsewhere() ? copiedElsewhereText() : pasteButton->property("hint").toString());
    }

    bool copiedElsewhere() const
    {
        return copySlot && !copySlot->isEmpty() && seriesId && copySlot->series != seriesId();
    }

    QString copiedElsewhereText() const
    {
        return QStringLiteral("The record copied belongs to series %1: Paste takes a record of the series open. "
                              "Copy one here first.")
            .arg(copySlot->series);
    }

    // Fills the controls from the copied row; a row only by the next commit.
    bool paste()
    {
        const Row* src = copied();
        if (!src) {
            if (copiedElsewhere())
                EntryPage::meldung(copiedElsewhereText(), 1, 0, 0, 1);
            return false;
        }
        for (const auto& f : fields)
            if (f.paste)
                f.io.show(f.value(*src));
        if (pasteExtra)
            pasteExtra(*src);
        return true;
    }

    // Cancel: the list's state of the shown row again. A new row not in the
    // list yet is dropped with its edits: the list row shown last (else the
    // last one) is shown again, or, with an empty list, the page as "0".
    void cancel()
    {
        const int n = shown();
        if (n > count() && count() > 0) {
            show(lastShown_ >= 1 && lastShown_ <= count() ? lastShown_ : count());
            return;
        }
        if (n == 0 || n > count()) {
            if (cancelAtZero)
                cancelAtZero();
            return;
        }
        show(n);
    }

    // ---- Typed input by record key (RecordInput) ----
    // A row appended here since the rows were last stored or read is a new
    // record: its input never goes into a stored row that has its key.
    std::vector<TypedRecord> typedRecords(bool shownForm) const override
    {
        std::vector<TypedRecord> out = typed_;
        const std::vector<int> changed = shownForm ? changedFields() : std::vector<int>();
        const std::vector<TypedControl> controls = shownForm ? changedControls() : std::vector<TypedControl>();
        if ((!changed.empty() || !controls.empty()) && !(form && untouched())) {
            // The shown form's edits: on the shown row, or a new record.
            const int n = shown();
            const Row* r = row(n);
            TypedRecord pending;
            pending.key = r ? keyFor(*r) : QString();
            pending.isNew = !r || appended_.contains(r);
            pending.number = n >= 1 ? n : count() + 1;
            pending.noun = noun;
            // Read into a row of its own, so that the text is the row's.
            Row read;
            for (int i : changed) {
                const auto& f = fields[i];
                if (f.keepWhenEmpty && f.io.isEmpty())
                    continue;
                f.assign(read, f.io.read());
                const QString typed = f.value(read);
                const QString before = r ? f.value(*r) : QString();
                if (typed != before)
                    pending.fields.push_back({i, before, typed});
            }
            pending.controls = controls;
            if (r) {
                pending.read = valuesOf(*r);
                pending.sharedRead = sharedOf ? sharedOf(*r) : std::vector<QString>();
            }
            // Named as the form shows it.
            pending.readControls = readControlsOf(shownControls_);
            add(out, std::move(pending));
        }
        for (TypedRecord& t : out) {
            if (t.isNew) {
                // The list it was typed into: its parent's, as that was read.
                t.parent = t.key.isEmpty() ? (parentKey ? parentKey() : QString()) : parentOf(t.key);
                t.list = storedListOfParent(t.parent, out);
            } else {
                t.list = storedListOf(t.key, out);
            }
        }
        // Named as it was read (a new record: as typed), so that the name
        // is the one the user knows it by, not the text just typed.
        for (TypedRecord& t : out) {
            if (!nameOf && !nameOfKey)
                break;
            Row seen;
            for (int i = 0; i < int(fields.size()) && i < int(t.read.size()); ++i)
                fields[i].assign(seen, t.read[i]);
            if (t.isNew)
                for (const TypedField& f : t.fields)
                    fields[f.field].assign(seen, f.typed);
            t.name = nameOf ? nameOf(seen) : QString();
            if (t.name.isEmpty() && nameOfKey)
                t.name = nameOfKey(t.key);
        }
        return out;
    }

    void forgetInput() override { typed_.clear(); }

    void markStored() override
    {
        appended_.clear();
        stored_.clear();
        for (Row* r : heldRows())
            if (r)
                stored_.push_back({keyFor(*r), valuesOf(*r), {}});
    }

    // A row the page appended itself (not through append()): a new record.
    void noteAppended(const Row* r) { appended_.insert(r); }

    bool holds(const QString& key) const override { return rowOfKey(key) != nullptr; }

    std::optional<QString> storedValue(const QString& key, int field) const override
    {
        if (Row* r = rowOfKey(key); r && field >= 0 && field < int(fields.size()))
            return fields[field].value(*r);
        return std::nullopt;
    }

    bool sameAsRead(const TypedRecord& typed) override
    {
        Row* r = rowOfKey(typed.key);
        if (!r)
            return false;
        if (!changedSinceRead(typed).empty())
            return false;
        if (renumbered && !sameList(typed))
            return false;
        if (typed.readControls.empty() || !form)
            return true;
        // The controls outside the field table show the row only while it
        // is shown.
        const int n = indexOf(r) + 1;
        if (n < 1)
            return true;
        const int back = shown();
        if (n != back)
            show(n);
        const QHash<QString, QString> now = controlValues();
        bool same = true;
        for (const TypedControl& c : typed.readControls)
            if (now.contains(c.name) && now.value(c.name) != c.before)
                same = false;
        if (back != n && back >= 1 && back <= count())
            show(back);
        return same;
    }

    // Only a list that a delete renumbers moves a record to another key: to
    // the key of a row read before it that held something else then.
    int storedAs(const TypedRecord& typed) const override
    {
        if (!renumbered || typed.isNew || typed.read.empty())
            return 0;
        const QString parent = parentOf(typed.key);
        const Row* match = nullptr;
        for (Row* r : heldRows()) {
            if (!r || parentOf(keyFor(*r)) != parent || valuesOf(*r) != typed.read)
                continue;
            const QString key = keyFor(*r);
            const auto before = std::find_if(typed.list.begin(), typed.list.end(),
                                             [&key](const ReadRow& row) { return row.key == key; });
            if (before == typed.list.end() || before->values == typed.read)
                continue;
            if (match)
                return 0;
            match = r;
        }
        return match ? indexOf(match) + 1 : 0;
    }

    bool computedField(int field) const override
    {
        if (field < 0 || field >= int(fields.size()) || fields[field].io.widgets.empty())
            return false;
        for (const QWidget* w : fields[field].io.widgets) {
            const auto* edit = qobject_cast<const QLineEdit*>(w);
            const auto* memo = qobject_cast<const QPlainTextEdit*>(w);
            if (w->isEnabled() && !(edit && edit->isReadOnly()) && !(memo && memo->isReadOnly()) &&
                !qobject_cast<const QLabel*>(w))
                return false;
        }
        return true;
    }

    std::vector<int> changedSinceRead(const TypedRecord& typed) const override
    {
        std::vector<int> out;
        Row* r = rowOfKey(typed.key);
        if (!r)
            return out;
        for (int i = 0; i < int(fields.size()) && i < int(typed.read.size()); ++i)
            if (fields[i].value(*r) != typed.read[i])
                out.push_back(i);
        return out;
    }

    bool sharedChanged(const TypedRecord& typed, int field) const override
    {
        Row* r = rowOfKey(typed.key);
        if (!sharedOf || !r || field < 0 || field >= int(typed.sharedRead.size()))
            return false;
        const std::vector<QString> now = sharedOf(*r);
        return field >= int(now.size()) || now[field] != typed.sharedRead[field];
    }

    QString putBackNew(const TypedRecord& typed) override
    {
        if (!typed.isNew || !form || !okButton || (parentKey ? parentKey() : QString()) != typed.parent)
            return {};
        // The list shown holds the rows it held when the record was typed,
        // each as read: nothing there changed elsewhere.
        std::vector<const Row*> now;
        for (Row* r : heldRows())
            if (r && parentOf(keyFor(*r)) == typed.parent && !appended_.contains(r))
                now.push_back(r);
        if (now.size() != typed.list.size())
            return {};
        for (const ReadRow& read : typed.list) {
            const auto it = std::find_if(now.begin(), now.end(), [&](const Row* r) { return keyFor(*r) == read.key; });
            if (it == now.end() || valuesOf(**it) != read.values)
                return {};
        }
        newRow(nullptr);
        if (newAppends ? !appended_.contains(row(shown())) : shown() != count() + 1)
            return {};
        // The values as the user gave them, fields in the order the table
        // shows them, each choice told to the page as the user's; what the
        // page then changed of them is given again.
        std::vector<TypedField> typedFields = typed.fields;
        std::sort(typedFields.begin(), typedFields.end(),
                  [](const TypedField& a, const TypedField& b) { return a.field < b.field; });
        auto give = [&](bool announce) {
            for (const TypedField& f : typedFields) {
                if (f.field < 0 || f.field >= int(fields.size()))
                    continue;
                const FieldIo& io = fields[f.field].io;
                if (announce || io.read() != f.typed) {
                    io.show(f.typed);
                    if (announce)
                        for (QWidget* w : io.widgets)
                            announceChoice(w);
                }
            }
            const QHash<QString, QString> shownNow = controlValues();
            for (const TypedControl& c : typed.controls) {
                if (!announce && shownNow.value(c.name) == c.typed)
                    continue;
                putFormControl(form, c.name, c.typed);
                if (announce)
                    announceChoice(form->findChild<QWidget*>(c.name));
            }
        };
        give(true);
        give(false);
        Row* made = nullptr;
        const bool committed = leave(okButton, [this, &made](QObject* s) {
            made = commit(s);
            if (!made)
                throw SilentAbort();
        });
        if (!committed || !made) {
            // Not in the list: the form drops it.
            cancel();
            return {};
        }
        return keyFor(*made);
    }

    void showKey(const QString& key) override
    {
        if (Row* r = rowOfKey(key); r && indexOf(r) >= 0 && indexOf(r) + 1 != shown())
            show(indexOf(r) + 1);
    }

    bool putBack(const QString& key, const TypedField& f) override
    {
        Row* r = rowOfKey(key);
        if (!r || f.field < 0 || f.field >= int(fields.size()))
            return false;
        TypedRecord t;
        t.key = key;
        t.number = indexOf(r) + 1;
        t.noun = noun;
        t.read = valuesOf(*r);
        fields[f.field].assign(*r, f.typed);
        t.fields.push_back(f);
        add(typed_, std::move(t));
        if (row(shown()) == r)
            show(shown());
        return true;
    }

    std::vector<TypedControl> putBackControls(const QString& key, const std::vector<TypedControl>& typed,
                                              bool* wentBack, bool* refused) override
    {
        *wentBack = false;
        *refused = true;
        Row* r = rowOfKey(key);
        // A row of a parent not shown now has no form to take its controls.
        if (!r || !form || indexOf(r) < 0)
            return {};
        const int back = shown();
        const int n = indexOf(r) + 1;
        if (n != back)
            show(n);
        std::vector<TypedControl> elsewhere;
        bool put = false;
        const QHash<QString, QString> now = controlValues();
        for (const TypedControl& c : typed) {
            const auto it = now.constFind(c.name);
            if (it == now.constEnd() || *it == c.typed)
                continue;
            if (*it == c.before) {
                putFormControl(form, c.name, c.typed);
                put = true;
            } else {
                elsewhere.push_back(c);
            }
        }
        // The page's own commit takes what the controls show into the row.
        *refused = put && !leave(okButton, [this](QObject* s) {
            if (!commit(s))
                throw SilentAbort();
        });
        if (*refused)
            show(n);
        *wentBack = put && !*refused;
        if (back != n && back >= 1 && back <= count())
            show(back);
        return elsewhere;
    }

    QString controlCaption(const QString& name) const override { return formControlCaption(form, name); }

    QString controlText(const QString& name, const QString& value) const override
    {
        return formControlText(form, name, value);
    }

    const QWidget* recordForm() const override { return form; }

    QString storedTable() const override { return table; }

    QString fieldCaption(int field) const override
    {
        return field >= 0 && field < int(fields.size()) ? captionOfField(fields[field].io) : QString();
    }

    QString shownText(int field, const QString& value) const override
    {
        if (field < 0 || field >= int(fields.size()) || !fields[field].io.text)
            return value;
        return fields[field].io.text(value);
    }

    QString shownKey() const override
    {
        const Row* r = row(shown());
        return r ? keyFor(*r) : QString();
    }


private:
    // The key of the parent a row's key names in front ("" for none).
    static QString parentOf(const QString& key)
    {
        const qsizetype at = key.lastIndexOf(QLatin1Char('/'));
        return at < 0 ? QString() : key.left(at);
    }

    // The rows of the list of `key` as last read or stored, each with the
    // fields typed into it here (by `typed`).
    std::vector<ReadRow> storedListOf(const QString& key, const std::vector<TypedRecord>& typed) const
    {
        return storedListOfParent(parentOf(key), typed);
    }

    std::vector<ReadRow> storedListOfParent(const QString& parent, const std::vector<TypedRecord>& typed) const
    {
        std::vector<ReadRow> out;
        for (const ReadRow& row : stored_) {
            if (parentOf(row.key) != parent)
                continue;
            ReadRow r = row;
            for (const TypedRecord& t : typed)
                if (!t.isNew && t.key == row.key)
                    for (const TypedField& f : t.fields)
                        r.typed.push_back(f.field);
            out.push_back(std::move(r));
        }
        return out;
    }

    // Whether the list of `typed` holds now what it held when read: the
    // same numbers, and up to the record's own number (a delete there would
    // have moved the next one onto it) each row as read in every field not
    // typed into it here.
    bool sameList(const TypedRecord& typed) const
    {
        auto numberOf = [](const QString& key) { return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1).toInt(); };
        if (typed.list.empty())
            return false;   // not known as read: not provably the same
        const QString parent = parentOf(typed.key);
        std::vector<const Row*> now;
        for (Row* r : heldRows())
            if (r && parentOf(keyFor(*r)) == parent && !appended_.contains(r))
                now.push_back(r);
        if (now.size() != typed.list.size())
            return false;
        for (const ReadRow& read : typed.list) {
            const auto it = std::find_if(now.begin(), now.end(), [&](const Row* r) { return keyFor(*r) == read.key; });
            if (it == now.end())
                return false;
            if (numberOf(read.key) > numberOf(typed.key))
                continue;
            for (int i = 0; i < int(fields.size()) && i < int(read.values.size()); ++i) {
                const bool typedHere = std::find(read.typed.begin(), read.typed.end(), i) != read.typed.end() ||
                                       (read.key == typed.key &&
                                        std::any_of(typed.fields.begin(), typed.fields.end(),
                                                    [i](const TypedField& f) { return f.field == i; }));
                if (!typedHere && fields[i].value(**it) != read.values[i])
                    return false;
            }
        }
        return true;
    }

    // The form of a new row as it was set up, while that row is shown.
    void markShown(bool isNew)
    {
        if (EntryPage::displayHeldBack(anchor()))
            return;
        shownReads_ = reads();
        if (!form) {
            shownControls_ = {};
            return;
        }
        QStringList state;
        shownControls_ = formControls(form, tableWidgets(), state);
        shown_ = std::move(state);
        shownIsNew_ = isNew;
    }

    // What the controls of the field table read now.
    std::vector<QString> reads() const
    {
        std::vector<QString> out;
        out.reserve(fields.size());
        for (const auto& f : fields)
            out.push_back(f.keepWhenEmpty && f.io.isEmpty() ? QString() : f.io.read());
        return out;
    }

    // The fields whose controls read otherwise than when the row was shown
    // (none while nothing was shown).
    std::vector<int> changedFields() const
    {
        std::vector<int> out;
        if (EntryPage::displayPending(anchor()))
            return out;
        const std::vector<QString> now = reads();
        for (int i = 0; i < int(now.size()) && i < int(shownReads_.size()); ++i)
            if (now[i] != shownReads_[i])
                out.push_back(i);
        return out;
    }

    // The form's controls outside the field table.
    QHash<QString, QString> controlValues() const
    {
        if (!form)
            return {};
        return formControls(form, tableWidgets());
    }

    // The field table's controls and those of `notOfRecord`.
    std::vector<QWidget*> tableWidgets() const
    {
        std::vector<QWidget*> table = notOfRecord;
        for (const auto& f : fields)
            table.insert(table.end(), f.io.widgets.begin(), f.io.widgets.end());
        return table;
    }

    std::vector<TypedControl> changedControls() const
    {
        std::vector<TypedControl> out;
        if (EntryPage::displayPending(anchor()))
            return out;
        const QHash<QString, QString> now = controlValues();
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            if (const auto was = shownControls_.constFind(it.key()); was != shownControls_.constEnd() && *was != *it)
                out.push_back({it.key(), *was, *it});
        std::sort(out.begin(), out.end(), [](const TypedControl& a, const TypedControl& b) { return a.name < b.name; });
        return out;
    }

    std::vector<QString> valuesOf(const Row& r) const
    {
        std::vector<QString> out;
        out.reserve(fields.size());
        for (const auto& f : fields)
            out.push_back(f.value(r));
        return out;
    }

    QString keyFor(const Row& r) const { return keyOf ? keyOf(r) : idOf(r); }

    Row* rowOfKey(const QString& key) const
    {
        if (key.isEmpty())
            return nullptr;
        for (Row* r : heldRows())
            if (r && keyFor(*r) == key)
                return r;
        return nullptr;
    }

    std::vector<Row*> heldRows() const
    {
        if (allRows)
            return allRows();
        std::vector<Row*> out;
        for (const auto& r : rows())
            out.push_back(r.get());
        return out;
    }

    // Later values of the same field take the place of earlier ones; the
    // value from before the input stays.
    template <class T, class Same>
    static void mergeTyped(std::vector<T>& into, const std::vector<T>& later, Same same)
    {
        for (const T& f : later) {
            const auto it = std::find_if(into.begin(), into.end(), [&](const T& g) { return same(g, f); });
            if (it != into.end())
                it->typed = f.typed;
            else
                into.push_back(f);
        }
    }

    // Input into a record joins what was typed into it before: each field
    // keeps the value it had when the input began. A new record's input
    // (no key yet) is a record of its own.
    static void add(std::vector<TypedRecord>& into, TypedRecord t)
    {
        if (t.fields.empty() && t.controls.empty())
            return;
        for (TypedRecord& k : into) {
            if (t.key.isEmpty() || k.key != t.key)
                continue;
            k.number = t.number;
            k.isNew = k.isNew || t.isNew;
            // What was read stays what it was before the first input.
            if (k.read.empty()) {
                k.read = t.read;
                k.sharedRead = t.sharedRead;
            }
            if (k.readControls.empty())
                k.readControls = t.readControls;
            mergeTyped(k.fields, t.fields, [](const TypedField& a, const TypedField& b) { return a.field == b.field; });
            mergeTyped(k.controls, t.controls,
                       [](const TypedControl& a, const TypedControl& b) { return a.name == b.name; });
            return;
        }
        into.push_back(std::move(t));
    }

    // The fields the user changed in a committed row, kept on its key.
    void noteTyped(const Row& r, int n, const std::vector<QString>& before, const std::vector<int>& changed,
                   const std::vector<TypedControl>& controls)
    {
        TypedRecord t;
        t.key = keyFor(r);
        t.isNew = appended_.contains(&r);
        t.number = n;
        t.noun = noun;
        for (int i : changed)
            if (const QString now = fields[i].value(r); now != before[i])
                t.fields.push_back({i, before[i], now});
        t.controls = controls;
        t.read = before;
        t.sharedRead = sharedOf ? sharedOf(r) : std::vector<QString>();
        t.readControls = readControlsOf(shownControls_);
        add(typed_, std::move(t));
    }

    static std::vector<TypedControl> readControlsOf(const QHash<QString, QString>& shown)
    {
        std::vector<TypedControl> out;
        for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
            out.push_back({it.key(), *it, QString()});
        return out;
    }

    std::vector<QString> shownReads_;
    QHash<QString, QString> shownControls_;
    std::vector<TypedRecord> typed_;
    QSet<const Row*> appended_;   // since the rows were last stored or read
    std::vector<ReadRow> stored_; // the rows as last stored or read

    // The form as the shown row was shown, set up or committed.
    std::optional<QStringList> shown_;
    bool shownIsNew_ = false;
    bool committing_ = false;
    int lastShown_ = 0;  // the list row shown or committed last

    // A refusal (the page has said why) ends the step quietly; any other
    // error goes on to the window, which shows it.
    template <class F>
    static void swallow(F&& f)
    {
        try {
            f();
        } catch (const SilentAbort&) {
        }
    }
};

} // namespace kelpo
