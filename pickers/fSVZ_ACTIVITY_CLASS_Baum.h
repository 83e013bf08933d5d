#pragma once
#include <QDialog>

class TfSVZ_ACTIVITY_CLASS_Baum : public QDialog {
    Q_OBJECT
public:
    explicit TfSVZ_ACTIVITY_CLASS_Baum(QWidget* parent = nullptr);
};

extern TfSVZ_ACTIVITY_CLASS_Baum* fSVZ_ACTIVITY_CLASS_Baum;
