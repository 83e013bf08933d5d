#include "entry/FieldValues.h"

#include "controls/DateTimeValue.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/RecordInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>
#include <algorithm>
#include <optional>

namespace kelpo {

namespace {

// A composite field (a combo, a date, a time, a radio group, a spin box) or
// a grid: the widgets inside it are its parts, not fields of their own.
bool holdsParts(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const TDateEdit*>(w) ||
           qobject_cast<const TTimeEdit*>(w) || qobject_cast<const TRadioGroup*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Every widget below `parent` that is no part of a composite field, in the
// order of a recursive findChildren: one walk that stops at composites, where
// asking each widget for its ancestors walks up once per widget. `visit`
// returns what a widget passes on to those below it, nothing to skip them.
template <class State, class Visit>
void eachField(const QWidget* parent, State state, Visit&& visit)
{
    for (QObject* o : parent->children()) {
        // A widget's parent is a widget: no field is below another object.
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        const auto below = visit(w, state);
        if (below && !holdsParts(w))
            eachField(w, *below, visit);
    }
}

// A combo whose items name other records by texts that change with them
// (an activity with its times): its value is the item's data, the record's key.
bool byItemData(const QComboBox* c)
{
    return c->property("valueIsItemData").toBool();
}

int indexOfData(const QComboBox* c, const QString& value)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == value)
            return i;
    return -1;
}

// The field's value as text; false when `w` is no field the user changes.
bool readField(const QWidget* w, QString& out)
{
    if (auto* d = qobject_cast<const TDateEdit*>(w)) {
        out = QString::number(d->Datum(), 'g', 17);
    } else if (auto* t = qobject_cast<const TTimeEdit*>(w)) {
        out = QString::number(t->Zeit(), 'g', 17);
    } else if (auto* r = qobject_cast<const TRadioGroup*>(w)) {
        out = QString::number(r->ItemIndex());
    } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
        out = byItemData(c) ? (c->currentIndex() < 0 ? QString() : c->currentData().toString()) : c->currentText();
    } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->isReadOnly())
            return false;
        out = e->text();
    } else if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) {
        if (m->isReadOnly())
            return false;
        out = m->toPlainText();
    } else if (auto* x = qobject_cast<const QTextEdit*>(w)) {
        if (x->isReadOnly())
            return false;
        out = x->toPlainText();
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (!b->isCheckable())
            return false;
        out = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        return false;
    }
    return true;
}

bool isNumber(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

FieldValues FieldValues::of(QWidget* page)
{
    FieldValues v;
    QSet<QString> twice;
    QStringList numbers;
    // The fields of a page's records are kept by the records themselves
    // (RecordInput); the shown records' keys say which record the rest of
    // the page belongs to.
    QList<const QWidget*> forms;
    QStringList keys;
    if (auto* p = qobject_cast<EntryPage*>(page)) {
        for (RecordInput* in : p->recordInputs()) {
            forms << in->recordForm();
            keys << in->shownKey();
        }
    }
    // A record's widgets, up to a window of their own, are the record's.
    eachField(page, forms.contains(page), [&](QWidget* w, bool inRecord) -> std::optional<bool> {
        const bool ofRecord = forms.contains(w) || (inRecord && !w->isWindow());
        const QString name = w->objectName();
        if (ofRecord || name.isEmpty())
            return ofRecord;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (isNumber(l->text().trimmed()))
                numbers << name + QLatin1Char('=') + l->text().trimmed();
            return ofRecord;
        }
        QString value;
        if (!readField(w, value))
            return ofRecord;
        // A name that is not unique names no field.
        if (v.values_.contains(name))
            twice.insert(name);
        v.values_.insert(name, value);
        return ofRecord;
    });
    for (const QString& name : twice)
        v.values_.remove(name);
    numbers.sort();
    v.record_ = keys.isEmpty() ? numbers.join(QLatin1Char(';')) : QStringLiteral("key ") + keys.join(QLatin1Char(';'));
    return v;
}

QHash<QString, QString> FieldValues::valuesIn(const QWidget* form, const QSet<const QWidget*>& leaveOut,
                                              const std::function<void(const QWidget*)>& eachWidget)
{
    QHash<QString, QString> out;
    QSet<QString> twice;
    // Top down, in the order of a search of the children: below what is left
    // out and below a composite field nothing is read (nor walked, unless
    // every widget is asked for), which spares asking every widget about all
    // its parents.
    const auto walk = [&](const auto& self, const QObject* parent, bool read) -> void {
        for (const QObject* o : parent->children()) {
            bool readBelow = read;
            if (o->isWidgetType()) {
                const auto* w = static_cast<const QWidget*>(o);
                if (eachWidget)
                    eachWidget(w);
                if (read && leaveOut.contains(w)) {
                    readBelow = false;
                } else if (read) {
                    const QString name = w->objectName();
                    QString value;
                    if (!name.isEmpty() && !qobject_cast<const QLabel*>(w) && readField(w, value)) {
                        if (out.contains(name))
                            twice.insert(name);
                        out.insert(name, value);
                    }
                    readBelow = !holdsParts(w);
                }
            }
            if (readBelow || eachWidget)
                self(self, o, readBelow);
        }
    };
    walk(walk, form, true);
    for (const QString& name : twice)
        out.remove(name);
    return out;
}

QString FieldValues::shownText(const QWidget* field, const QString& value)
{
    if (qobject_cast<const TDateEdit*>(field))
        return toQDate(value.toDouble()).toString(QStringLiteral("dd.MM.yyyy"));
    if (qobject_cast<const TTimeEdit*>(field))
        return toQTime(value.toDouble()).toString(QStringLiteral("HH:mm:ss"));
    if (auto* r = qobject_cast<const TRadioGroup*>(field))
        return r->Items().value(value.toInt()).remove(QLatin1Char('&'));
    if (auto* b = qobject_cast<const QAbstractButton*>(field); b && b->isCheckable())
        return value == QLatin1String("1") ? QStringLiteral("yes") : QStringLiteral("no");
    if (auto* c = qobject_cast<const QComboBox*>(field); c && byItemData(c) && !value.isEmpty())
        return c->itemText(indexOfData(c, value));
    return value;
}

bool FieldValues::put(QWidget* page, const QString& name, const QString& value)
{
    QWidget* w = page->findChild<QWidget*>(name);
    if (!w)
        return false;
    if (auto* d = qobject_cast<TDateEdit*>(w)) {
        d->setDatum(value.toDouble());
    } else if (auto* t = qobject_cast<TTimeEdit*>(w)) {
        t->setZeit(value.toDouble());
    } else if (auto* r = qobject_cast<TRadioGroup*>(w)) {
        r->setItemIndex(value.toInt());
    } else if (auto* c = qobject_cast<QComboBox*>(w); c && byItemData(c)) {
        c->setCurrentIndex(value.isEmpty() ? -1 : indexOfData(c, value));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int i = value.isEmpty() ? -1 : c->findText(value, Qt::MatchExactly);
        if (i >= 0 || value.isEmpty() || !c->isEditable())
            c->setCurrentIndex(i);
        if (i < 0 && c->isEditable())
            c->setEditText(value);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(value);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(value);
    } else if (auto* x = qobject_cast<QTextEdit*>(w)) {
        x->setPlainText(value);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setChecked(value == QLatin1String("1"));
    } else {
        return false;
    }
    return true;
}

void FieldValues::take(const FieldValues& now, const QStringList& names)
{
    for (const QString& name : names)
        if (now.values_.contains(name))
            values_.insert(name, now.values_.value(name));
}

QStringList FieldValues::changedFrom(const FieldValues& before) const
{
    QStringList out;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (before.values_.contains(it.key()) && before.values_.value(it.key()) != it.value())
            out << it.key();
    out.sort();
    return out;
}

} // namespace kelpo
