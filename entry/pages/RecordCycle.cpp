#include "entry/pages/RecordCycle.h"

#include "controls/TRadioGroup.h"
#include "entry/pages/EntryPage.h"

#include <QAbstractButton>
#include <QDateTimeEdit>

namespace kelpo {

int cycleNumber(const QLabel* label)
{
    bool ok = false;
    const int n = label ? label->text().trimmed().toInt(&ok) : 0;
    return ok && n > 0 ? n : 0;
}

void refuseMissingKey()
{
    EntryPage::meldung(EntryPage::message(60), 1, 0, 0, 3);
}

QStringList formState(const QWidget* form)
{
    QStringList state;
    if (!form)
        return state;
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<const QLineEdit*>(w))
            state << e->text();
        else if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
            state << m->toPlainText();
        else if (auto* c = qobject_cast<const QComboBox*>(w))
            state << QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
            state << QString::number(int(b->isChecked()));
        else if (auto* d = qobject_cast<const QDateTimeEdit*>(w))
            state << d->dateTime().toString(Qt::ISODate);
    }
    return state;
}

FieldIo textIo(QLineEdit* edit)
{
    return {[edit](const QString& t) { edit->setText(t); }, [edit] { return edit->text(); },
            [edit] { return edit->text().isEmpty(); }};
}

FieldIo textIo(QPlainTextEdit* memo)
{
    return {[memo](const QString& t) { memo->setPlainText(t); }, [memo] { return memo->toPlainText(); },
            [memo] { return memo->toPlainText().isEmpty(); }};
}

FieldIo textIo(QComboBox* combo)
{
    return {[combo](const QString& t) {
                const int i = combo->findText(t, Qt::MatchExactly);
                if (i >= 0)
                    combo->setCurrentIndex(i);
                if (combo->isEditable())
                    combo->setEditText(t);
                else if (i < 0)
                    combo->setCurrentIndex(-1);
            },
            [combo] { return combo->currentText(); }, [combo] { return combo->currentText().isEmpty(); }};
}

FieldIo textIo(QLabel* label)
{
    return {[label](const QString& t) { label->setText(t); }, [label] { return label->text(); },
            [label] { return label->text().isEmpty(); }};
}

FieldIo codeIo(QComboBox* combo, std::function<const CodeList&()> list, CodeRead read)
{
    FieldIo io;
    io.show = [combo, list](const QString& code) { selectCode(combo, list(), code); };
    io.read = [combo, list, read]() -> QString {
        switch (read) {
        case CodeRead::ByText:
            return codeByText(combo, list());
        case CodeRead::ByPosition:
            return codeByPosition(combo, list());
        case CodeRead::ByItemData:
            return codeByItemData(combo);
        }
        return QString();
    };
    io.isEmpty = [combo] { return combo->currentIndex() < 0 || combo->currentText().isEmpty(); };
    return io;
}

FieldIo codeIo(TRadioGroup* group, std::function<const CodeList&()> list)
{
    FieldIo io;
    io.show = [group, list](const QString& code) {
        RadioGroupAdapter a(group);
        selectCode(a, list(), code);
    };
    io.read = [group, list] { return list().codeAt(group->ItemIndex()); };
    io.isEmpty = [group] { return group->ItemIndex() < 0; };
    return io;
}

FieldIo codeIo(QComboBox* combo, const CodeList& list, CodeRead read)
{
    return codeIo(combo, [&list]() -> const CodeList& { return list; }, read);
}

FieldIo codeIo(TRadioGroup* group, const CodeList& list)
{
    return codeIo(group, [&list]() -> const CodeList& { return list; });
}

bool refusesTooLong(QWidget* field, qsizetype typed, int length)
{
    if (typed <= length)
        return false;
    EntryPage::meldung(EntryPage::textTooLongMessage(EntryPage::fieldCaption(field), length, int(typed)), 1, 0, 0,
                       3);
    field->setFocus();
    return true;
}

qsizetype characterCount(const QString& text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isHighSurrogate())
            --n;
    return n;
}

FieldIo memoIo(QPlainTextEdit* memo, int length)
{
    FieldIo io = textIo(memo);
    io.refuses = [memo, length] { return refusesTooLong(memo, characterCount(memo->toPlainText()), length); };
    return io;
}

FieldIo lineIo(QLineEdit* edit, int length)
{
    FieldIo io = textIo(edit);
    io.refuses = [edit, length] { return refusesTooLong(edit, characterCount(edit->text()), length); };
    return io;
}

} // namespace kelpo
