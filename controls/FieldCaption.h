#pragma once
// The caption a window shows for one of its input fields, for messages that
// name the field as the user sees it.
#include <QString>

class QWidget;

namespace kelpo {

// The text of the label whose buddy the field is, else of the label of the
// window carrying the field's Tag, else the field's object name.
QString fieldCaption(const QWidget* field);

} // namespace kelpo
