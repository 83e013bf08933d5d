#pragma once
#include <QDialog>

class TFchemical_CLASS : public QDialog {
    Q_OBJECT
public:
    explicit TFchemical_CLASS(QWidget* parent = nullptr);
};

extern TFchemical_CLASS* Fchemical_CLASS;
