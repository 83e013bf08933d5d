#pragma once
// What the user typed into the records of a page, kept by each record's key
// (its id, with its parent's in front where the list hangs on a parent; a
// new record as new), never by its position in a list. A record cycle keeps
// it from the first input after the window's last save or open; the window
// reads it when the series is opened again over the input, puts each field
// back into the record it was typed into, and names what cannot go back.
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace kelpo {

// One field typed into a record.
struct TypedField {
    int field = 0;    // its place in the cycle's field table
    QString before;   // the record's value when the input began
    QString typed;    // the record's value as typed
};

// One control of the record's form outside the field table, by its name;
// values as the control holds them.
struct TypedControl {
    QString name;
    QString before;
    QString typed;
};

// A row of a record's list as last read or stored: its key, its field
// values, and the fields the user typed into it here (left out when the
// row is compared with the stored one).
struct ReadRow {
    QString key;
    std::vector<QString> values;
    std::vector<int> typed;
};

struct TypedRecord {
    QString key;      // for a new record: the id it got in this window
    bool isNew = false;
    int number = 0;   // its number in this window when it was typed
    // How the box names it: its kind ("Activity"; empty: "record") and
    // what the user sees of it besides its number ("Welding").
    QString noun;
    QString name;
    std::vector<TypedField> fields;
    std::vector<TypedControl> controls;
    // Every field and control of the record as it was read, before the
    // input: the record is the same one only while the stored row still
    // holds these in whatever the user did not type.
    std::vector<QString> read;
    std::vector<TypedControl> readControls;   // `before` only
    // Each field's value in the row the record shares with other series (a
    // product's master row) as read then; empty when it shares none.
    std::vector<QString> sharedRead;
    // The rows of its list (under the same parent) as last read or stored.
    // In a list that a delete elsewhere renumbers, the record is the same
    // one only while that list is stored as read, numbers and all; a new
    // record goes back only into a list stored as read.
    std::vector<ReadRow> list;
    // A new record: the key of the parent record whose list it was typed
    // into (empty for a list that hangs on none).
    QString parent;
};

class RecordInput {
public:
    virtual ~RecordInput() = default;
    // What was typed since forgetInput(); with `shownForm`, the shown
    // form's uncommitted edits too (only the page shown holds any: every
    // command that leaves a page commits its shown record first).
    virtual std::vector<TypedRecord> typedRecords(bool shownForm) const = 0;
    virtual void forgetInput() = 0;
    // The rows held now are the stored ones (read or saved just now): a
    // record whose key is none of theirs is new.
    virtual void markStored() = 0;
    // Whether a row held now has that key.
    virtual bool holds(const QString& key) const = 0;
    // The value of field `field` of the record of `key` in the rows held
    // now; nullopt when no row has that key.
    virtual std::optional<QString> storedValue(const QString& key, int field) const = 0;
    // Whether a row held now is the record `typed` was typed into: it has
    // its key and holds what was read in every field and control, typed or
    // not (a typed field changed elsewhere shows another record as well
    // as an untyped one). Keys come back (a deleted record's id taken by a new
    // one, a renumbered list), so the key alone proves nothing.
    virtual bool sameAsRead(const TypedRecord& typed) = 0;
    // The fields of the record of `typed.key` held now that differ from
    // what was read (typed or not), for the box that names them.
    virtual std::vector<int> changedSinceRead(const TypedRecord& typed) const = 0;
    // Whether field `field` of the record `typed` was typed into changed
    // elsewhere in the row it shares with other series since it was read.
    virtual bool sharedChanged(const TypedRecord& /*typed*/, int /*field*/) const { return false; }
    // Where a record no row holds by its key is stored now (its list
    // renumbered by a delete elsewhere): the number in the list shown of the
    // one row of its parent that holds what was read in every field, under
    // the key of a row that held something else when it was read; 0 for
    // none, or for several alike.
    virtual int storedAs(const TypedRecord& /*typed*/) const { return 0; }
    // The series table the records are stored in, whose row marks know
    // them by their keys; empty when it is none.
    virtual QString storedTable() const { return {}; }
    // Shows the record of `key` when it is in the list shown.
    virtual void showKey(const QString& key) = 0;
    // Puts the typed value into the record of `key` (shown again when it is
    // the shown one), kept as typed over `before`; false when no row has
    // that key.
    virtual bool putBack(const QString& key, const TypedField& f) = 0;
    // The other controls typed into: the record of `key` is shown, each
    // control that still holds its value from before takes the typed one,
    // and the record is committed as OK commits it. Returns the controls
    // that were changed elsewhere; `put` when some went back, `refused`
    // when the record is gone or its commit was refused (none went back).
    virtual std::vector<TypedControl> putBackControls(const QString& key, const std::vector<TypedControl>& typed,
                                                      bool* put, bool* refused) = 0;
    // Puts a new record back as the user made it: the page's New, the typed
    // values into its form, and the page's commit, while the page shows the
    // list it was typed into and that list holds the rows it held then, each
    // as read. Returns the key of the record made; empty when it did not go
    // back (nothing then stays in the list).
    virtual QString putBackNew(const TypedRecord& /*typed*/) { return {}; }
    // A field the page computes (its controls take no typing): its value
    // follows the typed ones and is never named as typed.
    virtual bool computedField(int /*field*/) const { return false; }
    // The caption a field or control is named by, and a value as it shows.
    virtual QString fieldCaption(int field) const = 0;
    virtual QString shownText(int field, const QString& value) const = 0;
    virtual QString controlCaption(const QString& name) const = 0;
    virtual QString controlText(const QString& name, const QString& value) const = 0;
    // The key of the shown record; empty when it is none or new.
    virtual QString shownKey() const = 0;
    // The controls a record is typed into; nullptr when unset.
    virtual const QWidget* recordForm() const = 0;
};

} // namespace kelpo
