#include "timeseries/F_Timeline.h"

TF_Timeline* F_Timeline = nullptr;

TF_Timeline::TF_Timeline(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_Timeline"));
}
