/*
 * A QMainWindow whose constructor uses Session, which must be set by then.
 */
#include "core/F_Startseite.h"

#include "core/KelpoSession.h"

TF_Startseite* F_Startseite = nullptr;

TF_Startseite::TF_Startseite(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_Startseite"));
    Session->openSettings();
}
