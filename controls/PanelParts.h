#pragma once
// Small pieces shared by the date and the time panel.
#include "controls/TXEdit.h"

#include <QFrame>
#include <QLabel>
#include <QList>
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

// Ctrl+A in a panel selects its whole value: every part, the focus in the
// first one.
inline void selectWhole(const QList<TXEdit*>& parts)
{
    parts.first()->setFocus();
    for (TXEdit* p : parts)
        p->selectAll();
}

// Whether `part`, the first part, and every other part holding text are
// selected whole: what Ctrl+A leaves.
inline bool wholeSelected(const QList<TXEdit*>& parts, const TXEdit* part)
{
    if (part != parts.first() || !part->hasSelectedText() || part->selectedText() != part->text())
        return false;
    for (const TXEdit* p : parts)
        if (!p->text().isEmpty() && p->selectedText() != p->text())
            return false;
    return true;
}

// Before key k (a typed character, 8 also for Delete) lands in `part`: over
// the whole value selected, a digit or an erasing key replaces the whole
// value; a digit typed into a full part overwrites it, the whole part from
// its start, else the character at the caret. So no key leaves a value the
// user did not type, whatever the caret.
inline void beforeTyping(const QList<TXEdit*>& parts, TXEdit* part, char16_t k)
{
    const bool digit = isDigitKey(k);
    if (!digit && k != 8)
        return;
    if (wholeSelected(parts, part)) {
        for (TXEdit* p : parts)
            if (p != part)
                p->setText(QString());
        return;
    }
    if (!digit || part->hasSelectedText() || part->text().size() < part->maxLength())
        return;
    const int caret = part->cursorPosition();
    if (caret == 0)
        part->selectAll();
    else if (caret < part->text().size())
        part->setSelection(caret, 1);
}

// Only the part with the focus shows a selection once Ctrl+A's is left.
inline void deselectOthers(const QList<TXEdit*>& parts, const TXEdit* entered)
{
    for (TXEdit* p : parts)
        if (p != entered)
            p->deselect();
}

} // namespace kelpo::panelparts
