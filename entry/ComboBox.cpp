#include "entry/ComboBox.h"

#include <QWheelEvent>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    // Wheel focus would let a turn of the wheel take the focus here.
    setFocusPolicy(Qt::StrongFocus);
}

void TComboBox::wheelEvent(QWheelEvent* e)
{
    e->ignore();
}
