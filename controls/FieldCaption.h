#pragma once
// What a message says of a field: the caption of the label that carries the
// field's number on the field's page.
#include <QString>

class QWidget;

namespace kelpo {

// The field number of a control: its Tag, else its name when that is a
// prefix and a number ("XE_5041", "CB_3007", "DTP_4015"); 0 for none.
int fieldNumberOf(const QWidget* field);
// The text of the label whose buddy the field is, else the caption of the
// nearest label (in the field's closest enclosing widget that holds one) with
// the field's number as its Tag; the field's object name when there is none.
QString fieldCaption(const QWidget* field);

} // namespace kelpo
