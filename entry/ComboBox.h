#pragma once
// The combo box of the entry window: the mouse wheel never changes its
// choice. A wheel turned over it scrolls whatever holds it instead.
#include <QComboBox>

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* e) override;
};
