/*
 * Refills a combo box only when its texts or data differ, so an unchanged load leaves the items
 * and the choice alone.
 */
#include "entry/pages/ComboItems.h"

#include <QComboBox>

namespace kelpo {

bool holdsItems(const QComboBox* combo, const ComboItems& items)
{
    if (combo->count() != items.size())
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        const auto& [text, wanted] = items[i];
        // The type is compared too, because QVariant finds an int 1 equal to a long long 1.
        if (combo->itemText(i) != text || data.metaType() != wanted.metaType() || data != wanted)
            return false;
    }
    return true;
}

void setComboItems(QComboBox* combo, const ComboItems& items)
{
    if (holdsItems(combo, items))
        return;
    combo->clear();
    for (const auto& [text, data] : items)
        combo->addItem(text, data);
}

} // namespace kelpo
