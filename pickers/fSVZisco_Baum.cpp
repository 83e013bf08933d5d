#include "pickers/fSVZisco_Baum.h"

TfSVZisco_Baum* fSVZisco_Baum = nullptr;

TfSVZisco_Baum::TfSVZisco_Baum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSVZisco_Baum"));
}
