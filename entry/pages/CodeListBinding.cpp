#include "entry/pages/CodeListBinding.h"

#include "controls/TRadioGroup.h"
#include "core/Helpers.h"

#include <QComboBox>

namespace kelpo {

CodeList::CodeList(const QStringList& lines)
    : lines_(lines)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        texts_ << textOfLine(lines[i]);
        codes_ << codeOfLine(lines[i]);
    }
}

int CodeList::defaultPosition() const
{
    if (lines_.isEmpty())
        return -1;
    bool ok = false;
    const int p = lines_.first().trimmed().toInt(&ok);
    return ok && p >= 0 && p < count() ? p : -1;
}

int CodeList::positionOfCode(const QString& code) const
{
    return int(codes_.indexOf(code));
}

int CodeList::positionOfText(const QString& text) const
{
    return int(texts_.indexOf(text));
}

QString CodeList::codeAt(int position) const
{
    return position >= 0 && position < count() ? codes_[position] : QString();
}

QString CodeList::textAt(int position) const
{
    return position >= 0 && position < count() ? texts_[position] : QString();
}

namespace {

int chosenPosition(const CodeList& list, CodeListChoice choice)
{
    return choice == CodeListChoice::Default ? list.defaultPosition() : -1;
}

} // namespace

void fillCombo(QComboBox* combo, const CodeList& list, CodeListChoice choice)
{
    combo->clear();
    combo->addItems(list.texts());
    combo->setCurrentIndex(chosenPosition(list, choice));
}

void fillObjectCombo(QComboBox* combo, const CodeList& list, CodeListChoice choice)
{
    combo->clear();
    for (int i = 0; i < list.count(); ++i)
        combo->addItem(list.textAt(i), list.codeAt(i));
    combo->setCurrentIndex(chosenPosition(list, choice));
}

void fillRadioGroup(CodeListRadio& group, const CodeList& list, CodeListChoice choice)
{
    group.setItems(list.texts());
    group.setItemIndex(chosenPosition(list, choice));
}

void selectCode(QComboBox* combo, const CodeList& list, const QString& code)
{
    // An empty code is "none", even where an entry carries an empty code.
    combo->setCurrentIndex(code.isEmpty() ? -1 : list.positionOfCode(code));
}

void selectCode(CodeListRadio& group, const CodeList& list, const QString& code)
{
    group.setItemIndex(code.isEmpty() ? -1 : list.positionOfCode(code));
}

void selectDefault(QComboBox* combo, const CodeList& list)
{
    combo->setCurrentIndex(list.defaultPosition());
}

void selectDefault(CodeListRadio& group, const CodeList& list)
{
    group.setItemIndex(list.defaultPosition());
}

QString codeByText(const QComboBox* combo, const CodeList& list)
{
    // An empty combo names no entry, even one without text.
    const QString text = combo->currentText();
    return text.isEmpty() ? QString() : list.codeOfText(text);
}

QString codeByPosition(const QComboBox* combo, const CodeList& list)
{
    return list.codeAt(combo->currentIndex());
}

QString codeByItemData(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

QString codeByPosition(const CodeListRadio& group, const CodeList& list)
{
    return list.codeAt(group.itemIndex());
}

namespace {

const char* const kKept = "keptUnlistedCode";
const char* const kKeptWatched = "keptUnlistedWatched";

} // namespace

void keepUnlisted(QComboBox* combo, const QString& code)
{
    if (!combo->property(kKeptWatched).toBool()) {
        combo->setProperty(kKeptWatched, true);
        // Any change of the choice ends what was kept.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { dropKept(combo); });
    }
    if (combo->currentIndex() < 0 && !code.trimmed().isEmpty())
        combo->setProperty(kKept, code);
    else
        dropKept(combo);
}

void dropKept(QComboBox* combo)
{
    if (combo && combo->property(kKept).isValid())
        combo->setProperty(kKept, QVariant());
}

QString keptCode(const QComboBox* combo)
{
    return combo->property(kKept).toString();
}

QString chosenOrKept(const QComboBox* combo, const QString& chosen)
{
    return combo->currentIndex() >= 0 ? chosen : keptCode(combo);
}

void RadioGroupAdapter::setItems(const QStringList& items)
{
    group_->setItems(items);
}

void RadioGroupAdapter::setItemIndex(int index)
{
    group_->setItemIndex(index);
}

int RadioGroupAdapter::itemIndex() const
{
    return group_->ItemIndex();
}

} // namespace kelpo
