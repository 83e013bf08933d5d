#include "pickers/fSVZnace_Baum.h"

TfSVZnace_Baum* fSVZnace_Baum = nullptr;

TfSVZnace_Baum::TfSVZnace_Baum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSVZnace_Baum"));
}
