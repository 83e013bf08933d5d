#include "pickers/frmStammBaum.h"

TfrmStammBaum* frmStammBaum = nullptr;

TfrmStammBaum::TfrmStammBaum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStammBaum"));
}
