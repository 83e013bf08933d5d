#pragma once
#include <QMainWindow>

class TF_Timeline : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Timeline(QWidget* parent = nullptr);
};

extern TF_Timeline* F_Timeline;
