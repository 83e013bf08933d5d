/*
 * Declares a plain main window and the global pointer to it.
 */
#pragma once
#include <QMainWindow>

class TF_Startseite : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Startseite(QWidget* parent = nullptr);
};

extern TF_Startseite* F_Startseite;
