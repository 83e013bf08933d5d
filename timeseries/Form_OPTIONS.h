#pragma once
#include <QDialog>

class TForm_OPTIONS : public QDialog {
    Q_OBJECT
public:
    explicit TForm_OPTIONS(QWidget* parent = nullptr);
};

extern TForm_OPTIONS* Form_OPTIONS;
