/*
 * Declares a plain dialog and the global pointer to it.
 */
#pragma once
#include <QDialog>

class TF_Activity : public QDialog {
    Q_OBJECT
public:
    explicit TF_Activity(QWidget* parent = nullptr);
};

extern TF_Activity* F_Activity;
