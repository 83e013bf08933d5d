/*
 * Draws a raised frame with a centred caption, repainted whenever setCaption stores a text.
 */
#include "exchange/CaptionPanel.h"

#include <QPainter>

TCaptionPanel::TCaptionPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
}

void TCaptionPanel::setCaption(const QString& c)
{
    caption_ = c;
    update();
}

void TCaptionPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    if (caption_.isEmpty())
        return;
    QPainter p(this);
    QString shown = caption_;
    // Only the drawn copy loses its ampersands: "&Import" shows as "Import", while caption() keeps
    // it.
    shown.remove(QLatin1Char('&'));
    p.drawText(contentsRect(), Qt::AlignCenter, shown);
}
