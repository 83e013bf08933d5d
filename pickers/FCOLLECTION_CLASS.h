#pragma once
#include <QDialog>

class TFCOLLECTION_CLASS : public QDialog {
    Q_OBJECT
public:
    explicit TFCOLLECTION_CLASS(QWidget* parent = nullptr);
};

extern TFCOLLECTION_CLASS* FCOLLECTION_CLASS;
