#pragma once
// Small pieces shared by the date and the time panel.
#include "controls/TXEdit.h"

#include <QFrame>
#include <QLabel>
#include <QString>

namespace kelpo::panelparts {

// A part of a panel: an integer box without frame in the panel's font and
// colours; only the first part of a panel is reached by Tab.
inline TXEdit* makePart(QFrame* panel, const char* name, int maxLength, bool tabStop)
{
    auto* part = new TXEdit(panel);
    part->setObjectName(QString::fromLatin1(name));
    part->setEing_Art(TXEdit::vInteger);
    part->setAutoSelect(true);
    part->setFrame(false);
    part->setMaxLength(maxLength);
    part->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    part->setAlignment(Qt::AlignLeft);
    part->setTextMargins(0, 0, 0, 0);
    part->setAutoFillBackground(true);
    part->show();
    return part;
}

inline QLabel* makeLabel(QFrame* panel, const QString& text)
{
    auto* label = new QLabel(text, panel);
    label->setAutoFillBackground(false);
    label->show();
    return label;
}

// A bordered panel in the window colour whose focus goes to its first part.
inline void setUpPanel(QFrame* panel)
{
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

inline QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

inline bool isDigitKey(char16_t k, char lo = '0', char hi = '9')
{
    return k >= char16_t(lo) && k <= char16_t(hi);
}

} // namespace kelpo::panelparts
