#include "pickers/Fchemical_CLASS.h"

TFchemical_CLASS* Fchemical_CLASS = nullptr;

TFchemical_CLASS::TFchemical_CLASS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fchemical_CLASS"));
}
