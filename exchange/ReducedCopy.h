#pragma once
// What a material row carries in a copy without confidential data: one of
// product code 5 that is no ingredient goes with its basic columns only,
// without its product. The export writes these columns and the check of a
// file for another institute holds a row to them.
#include <QString>
#include <QStringList>

namespace fb {
class Statement;
}

namespace exchange {

// The columns of ST_7000 such a material carries.
const QStringList& basicMaterialColumns();

// Product code and ingredient flag as texts (an empty text for NULL).
bool basicDataOnly(const QString& code, const QString& ingredient);

// The current row of `st`, a row of ST_7000 read whole, holds a value in a
// column beyond the basic ones: no copy without confidential data wrote it.
bool beyondBasicColumns(const fb::Statement& st);

} // namespace exchange
