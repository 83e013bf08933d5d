#include "pickers/FANALYTICAL_CLASS.h"

TFANALYTICAL_CLASS* FANALYTICAL_CLASS = nullptr;

TFANALYTICAL_CLASS::TFANALYTICAL_CLASS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FANALYTICAL_CLASS"));
}
