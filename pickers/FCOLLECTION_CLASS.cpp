#include "pickers/FCOLLECTION_CLASS.h"

TFCOLLECTION_CLASS* FCOLLECTION_CLASS = nullptr;

TFCOLLECTION_CLASS::TFCOLLECTION_CLASS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCOLLECTION_CLASS"));
}
