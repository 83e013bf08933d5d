#pragma once
#include <QMainWindow>

class TF_start : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_start(QWidget* parent = nullptr);
};

extern TF_start* F_start;
