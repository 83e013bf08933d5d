#pragma once
#include <QDialog>

class TfrmStammBaum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStammBaum(QWidget* parent = nullptr);
};

extern TfrmStammBaum* frmStammBaum;
