#include "timeseries/Form_OPTIONS.h"

TForm_OPTIONS* Form_OPTIONS = nullptr;

TForm_OPTIONS::TForm_OPTIONS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_OPTIONS"));
}
