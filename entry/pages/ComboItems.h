#pragma once
// The items of a combo box that a load fills again and again, mostly with
// what it holds already.
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class QComboBox;

namespace kelpo {

// Text and data of each item, in order.
using ComboItems = QList<std::pair<QString, QVariant>>;

// True when the box holds exactly these items: the same texts and the same
// data, of the same type, in the same order.
bool holdsItems(const QComboBox* combo, const ComboItems& items);

// The box holds these items afterwards: cleared and filled anew, unless it
// holds them already. The choice is the caller's to set.
void setComboItems(QComboBox* combo, const ComboItems& items);

} // namespace kelpo
