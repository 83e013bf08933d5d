#pragma once
// The values of the input fields of one page of the entry window, as texts
// by the field's object name, with the keys of the records it shows (the
// record numbers its number labels show on a page without records). The
// fields of a page's records are left to the records (RecordInput). The window keeps the values a page showed before the user's first
// unsaved input and compares them with what the page shows later: which
// fields were typed, and whether the series as stored again changed them.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kelpo {

class FieldValues {
public:
    // Every named input field below `page` that the user can change (line
    // edits, memos, combos, date and time fields, radio groups, ticks).
    static FieldValues of(QWidget* page);
    // Puts `value` into field `name` below `page` as a loader does (no
    // user-action signal); false when the page has no such field.
    static bool put(QWidget* page, const QString& name, const QString& value);
    // The values of the named input fields below `form` by name, the fields
    // in `leaveOut` (and their parts) left out. `eachWidget`, when given, is
    // handed every widget below `form` (parts and left out ones too) in the
    // order of findChildren, on the same walk.
    static QHash<QString, QString> valuesIn(const QWidget* form, const QSet<const QWidget*>& leaveOut,
                                            const std::function<void(const QWidget*)>& eachWidget = {});
    // A field's value as the user reads it: a date or time as text, a radio
    // item by its caption, a tick as "yes" or "no".
    static QString shownText(const QWidget* field, const QString& value);

    bool contains(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name) const { return values_.value(name); }
    QStringList names() const { return values_.keys(); }
    // The values of the fields `names` as `now` holds them (what a part of
    // the page stored by its own command).
    void take(const FieldValues& now, const QStringList& names);
    // The fields whose value differs from `before`, in a stable order.
    QStringList changedFrom(const FieldValues& before) const;
    // Whether both show the same record: their keys (number labels) agree.
    bool sameRecord(const FieldValues& o) const { return record_ == o.record_; }

private:
    QHash<QString, QString> values_;
    QString record_;
};

} // namespace kelpo
