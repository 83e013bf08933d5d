#pragma once
#include <QDialog>

class TFANALYTICAL_CLASS : public QDialog {
    Q_OBJECT
public:
    explicit TFANALYTICAL_CLASS(QWidget* parent = nullptr);
};

extern TFANALYTICAL_CLASS* FANALYTICAL_CLASS;
