/*
 * Ties code lists to combo boxes and radio groups, so that pages show texts but store codes. A
 * CodeList keeps texts and codes in step, and the fill functions put its texts into the control in
 * the same order, so a position means the same entry on both sides. The select functions turn a
 * code into a position and the codeBy functions turn the choice back into a code; -1 and an empty
 * string stand for no choice. A code missing from the list can be kept on the combo by
 * keepUnlisted, called after the selection, and chosenOrKept then hands it back.
 */
#include "entry/pages/CodeListBinding.h"

#include "controls/TRadioGroup.h"
#include "core/Helpers.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace kelpo {

CodeList::CodeList(const QStringList& lines)
    : lines_(lines)
{
    // Starts at 1 because the first line holds the default position and not an entry. With the
    // first line "2" and three entries after it, the default is the third entry.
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
    // A first line that is no number or lies outside the entries gives -1: "2" with only two
    // entries has no default, as their positions are 0 and 1.
    return ok && p >= 0 && p < count() ? p : -1;
}

int CodeList::positionOfCode(const QString& code) const
{
    // The match is exact, and among equal codes the first one counts. A missing code gives -1,
    // which clears the choice when passed to a control.
    return int(codes_.indexOf(code));
}

int CodeList::positionOfText(const QString& text) const
{
    return int(texts_.indexOf(text));
}

QString CodeList::codeAt(int position) const
{
    // The range check lets callers pass a control's index directly; -1 for no choice gives an
    // empty code.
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

namespace {

// What setComboItems last put into a combo's item model: a refill with the
// same items is compared with it, not with every item read back. Any change
// of the model's rows or of their data forgets it.
class ComboItemsMemo : public QObject {
public:
    // The memo is a child of the model, so it is deleted with it and says nothing about another
    // model the combo may be given later.
    explicit ComboItemsMemo(QAbstractItemModel* model) : QObject(model)
    {
        // This also runs for changes made by setComboItems itself, which is why that function sets
        // `valid` only after its insertion.
        const auto forget = [this] { valid = false; };
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::columnsInserted, this, forget);
        connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }
    static ComboItemsMemo* of(const QComboBox* combo)
    {
        QAbstractItemModel* model = combo->model();
        return model ? model->findChild<ComboItemsMemo*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    bool valid = false;
    QStringList texts;
    QVariantList data;
};

// The same data, each value of the same type.
bool sameData(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    // The types are compared as well because QVariants of different types can be equal, such as
    // the int 1 and the double 1.0.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].metaType() != b[i].metaType() || a[i] != b[i])
            return false;
    return true;
}

// The combo shows its model's first column from the top.
bool plainModel(const QComboBox* combo)
{
    return !combo->rootModelIndex().isValid() && combo->modelColumn() == 0;
}

bool holdsItems(const QComboBox* combo, const QStringList& texts, const QVariantList& data)
{
    // The quick way needs a memo that is still valid and a combo showing the model's first column
    // from the top. Otherwise the items are read back one by one below.
    if (const ComboItemsMemo* memo = ComboItemsMemo::of(combo); memo && memo->valid && plainModel(combo))
        return memo->texts == texts && sameData(memo->data, data) && combo->count() == texts.size();
    if (combo->count() != texts.size())
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) != texts[i])
            return false;
        const QVariant held = combo->itemData(i);
        // If no data is wanted, an item must hold none; otherwise both type and value have to
        // match.
        if (data.isEmpty() ? held.isValid() : held.metaType() != data[i].metaType() || held != data[i])
            return false;
    }
    return true;
}

} // namespace

// `data` must be empty or as long as `texts`, as it is read with the same index.
void setComboItems(QComboBox* combo, const QStringList& texts, const QVariantList& data)
{
    // The choice emptied as by the clear, then the first item chosen as by
    // the first one added, with the same signals. An editable combo signals
    // otherwise while it is cleared: it is kept only when it shows nothing.
    const bool plainChoice = !combo->isEditable() || (combo->currentIndex() < 0 && combo->currentText().isEmpty());
    if (plainChoice && holdsItems(combo, texts, data)) {
        if (combo->currentIndex() >= 0)
            combo->setCurrentIndex(-1);
        // A combo without a placeholder chooses its first item by itself when it is filled; one
        // with a placeholder stays without a choice.
        if (combo->count() > 0 && combo->placeholderText().isEmpty())
            combo->setCurrentIndex(0);
        return;
    }
    combo->clear();
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    // Inserting straight into the model is possible only for a standard model shown from the top
    // in column 0. It would also go past maxCount, a limit that addItem keeps.
    if (!model || combo->rootModelIndex().isValid() || combo->modelColumn() != 0 || combo->maxCount() < texts.size()) {
        for (qsizetype i = 0; i < texts.size(); ++i)
            combo->addItem(texts[i], data.isEmpty() ? QVariant() : data[i]);
        return;
    }
    // All items in one insertion: the combo and its list view see one
    // change, not one per item.
    QList<QStandardItem*> items;
    items.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* item = new QStandardItem(texts[i]);
        // UserRole is where currentData and itemData look by default, so codeByItemData finds the
        // code there.
        if (!data.isEmpty() && data[i].isValid())
            item->setData(data[i], Qt::UserRole);
        items << item;
    }
    // The model takes ownership of the items, so they are not deleted here.
    model->invisibleRootItem()->appendRows(items);
    ComboItemsMemo* memo = ComboItemsMemo::of(combo);
    if (!memo)
        memo = new ComboItemsMemo(model);
    memo->texts = texts;
    memo->data = data;
    // Set last, because clearing and inserting above made the model send signals that reset it.
    memo->valid = true;
}

void fillCombo(QComboBox* combo, const CodeList& list, CodeListChoice choice)
{
    setComboItems(combo, list.texts());
    // Needed even for no default: filling may have chosen the first item, and -1 takes that choice
    // back.
    combo->setCurrentIndex(chosenPosition(list, choice));
}

void fillObjectCombo(QComboBox* combo, const CodeList& list, CodeListChoice choice)
{
    // Each item carries its code, so codeByItemData can read the choice back without the list.
    QVariantList codes;
    codes.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        codes << list.codeAt(i);
    setComboItems(combo, list.texts(), codes);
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
    // Right only while the combo holds the entries of this list in the same order, as after
    // fillCombo or fillObjectCombo.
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
    // The mark on the combo makes sure that the signal is connected once, however often a record
    // is shown.
    if (!combo->property(kKeptWatched).toBool()) {
        combo->setProperty(kKeptWatched, true);
        // Any change of the choice ends what was kept.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { dropKept(combo); });
    }
    // Call this after selecting. If code "17" is not in the list, selectCode leaves the index at
    // -1 and "17" is kept; chosenOrKept returns it until the user picks an entry. With an entry
    // chosen or a blank code, anything kept earlier is dropped.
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
    // If nothing is kept, the property is invalid and toString gives an empty string.
    return combo->property(kKept).toString();
}

QString chosenOrKept(const QComboBox* combo, const QString& chosen)
{
    // A real choice comes first; `chosen` is ignored while the index is -1.
    return combo->currentIndex() >= 0 ? chosen : keptCode(combo);
}

// The adapter offers the three calls that the CodeListRadio functions above make, and passes each
// on to group_.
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
