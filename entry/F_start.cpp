#include "entry/F_start.h"

#include "core/KelpoSession.h"
#include "core/Uebersetzer.h"
#include "platform/FormatSettings.h"

TF_start* F_start = nullptr;

TF_start::TF_start(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_start"));
    kelpo::formatSettings().decimalSeparator = QLatin1Char('.');
    if (Session->datenbank_einrichten() && Session->netVersion)
        setWindowTitle(QStringLiteral("Net version"));
    uebersetzer = std::make_shared<TUebersetzer>();
}
