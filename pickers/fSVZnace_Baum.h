#pragma once
#include <QDialog>

class TfSVZnace_Baum : public QDialog {
    Q_OBJECT
public:
    explicit TfSVZnace_Baum(QWidget* parent = nullptr);
};

extern TfSVZnace_Baum* fSVZnace_Baum;
