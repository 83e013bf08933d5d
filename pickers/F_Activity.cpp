/*
 * Sets up an otherwise empty dialog under its object name.
 */
#include "pickers/F_Activity.h"

TF_Activity* F_Activity = nullptr;

TF_Activity::TF_Activity(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Activity"));
}
