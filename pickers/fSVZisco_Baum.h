#pragma once
#include <QDialog>

class TfSVZisco_Baum : public QDialog {
    Q_OBJECT
public:
    explicit TfSVZisco_Baum(QWidget* parent = nullptr);
};

extern TfSVZisco_Baum* fSVZisco_Baum;
