#include "pickers/fSVZ_ACTIVITY_CLASS_Baum.h"

TfSVZ_ACTIVITY_CLASS_Baum* fSVZ_ACTIVITY_CLASS_Baum = nullptr;

TfSVZ_ACTIVITY_CLASS_Baum::TfSVZ_ACTIVITY_CLASS_Baum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSVZ_ACTIVITY_CLASS_Baum"));
}
