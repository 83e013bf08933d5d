/*
 * Multiplies the sizes, size limits, positions, layout margins, spacing and fonts of a widget tree
 * by one percentage. ScaleFormToScreen gets that percentage from scalePercent and hands it to
 * scaleWidgetBy, which lists the tree, records the fonts, changes the sizes and sets the fonts
 * last. It works on the sizes the widgets have now, so a second call scales them once more.
 */
#include "controls/FormScaling.h"

#include "core/Helpers.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kelpo {

namespace {

// Rounds to the nearest whole number, halves away from zero: 15 at 110 percent is 16.5 and becomes
// 17.
int scaled(int v, int percent)
{
    return int(std::lround(double(v) * percent / 100.0));
}

QSize scaledSize(QSize s, int percent)
{
    return {scaled(s.width(), percent), scaled(s.height(), percent)};
}

struct FontOrigin {
    QWidget* widget;
    double pointSize;
    int pixelSize;
};

} // namespace

void scaleWidgetBy(QWidget* window, int percent)
{
    if (!window || percent == 100)
        return;

    // Top-down, so that a parent's font reaches its children before theirs is set.
    QList<QWidget*> widgets{window};
    // The list grows while it is walked, so the loop goes by index; an iterator would not survive
    // the appends. A child that is a window of its own is left out with all below it.
    for (qsizetype i = 0; i < widgets.size(); ++i)
        for (QWidget* c : widgets[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!c->isWindow())
                widgets << c;

    // Only fonts set on a widget itself are scaled; inherited ones follow. The
    // sizes are taken before any change so that no font is scaled twice.
    QList<FontOrigin> fonts;
    for (QWidget* w : widgets)
        if (w == window || w->testAttribute(Qt::WA_SetFont))
            fonts.append({w, w->font().pointSizeF(), w->font().pixelSize()});

    for (QWidget* w : widgets) {
        const QSize minSize = w->minimumSize();
        const QSize maxSize = w->maximumSize();
        w->setMinimumSize(scaledSize(minSize, percent));
        // QWIDGETSIZE_MAX means no limit. Scaling it down would turn it into a real one, so each
        // direction keeps it as it is.
        w->setMaximumSize(maxSize.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(maxSize.width(), percent),
                          maxSize.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(maxSize.height(), percent));
        if (QLayout* l = w->layout()) {
            const QMargins m = l->contentsMargins();
            l->setContentsMargins(scaled(m.left(), percent), scaled(m.top(), percent),
                                  scaled(m.right(), percent), scaled(m.bottom(), percent));
            // A grid layout reports -1 when its two spacings differ; that is no distance to scale.
            if (l->spacing() >= 0)
                l->setSpacing(scaled(l->spacing(), percent));
        }
        if (w == window) {
            w->resize(scaledSize(w->size(), percent));
        } else if (!w->parentWidget()->layout()) {
            // Widgets placed by position; those in a layout are sized by it.
            const QRect g = w->geometry();
            w->setGeometry(scaled(g.x(), percent), scaled(g.y(), percent),
                           scaled(g.width(), percent), scaled(g.height(), percent));
        }
    }

    for (const FontOrigin& f : fonts) {
        QFont font = f.widget->font();
        // A font has its size either in points or in pixels, and the other one reads -1. A pixel
        // size stays at least 1, so 1 at 40 percent is 1 and not 0.
        if (f.pointSize > 0)
            font.setPointSizeF(f.pointSize * percent / 100.0);
        else if (f.pixelSize > 0)
            font.setPixelSize(std::max(1, scaled(f.pixelSize, percent)));
        f.widget->setFont(font);
    }
}

} // namespace kelpo

int ScaleFormToScreen(QWidget* form, int designHeight, int designWidth,
                      int screenWidth, int screenHeight)
{
    const int p = kelpo::scalePercent(screenWidth, screenHeight, designHeight, designWidth);
    kelpo::scaleWidgetBy(form, p);
    return p;
}

int ScaleFormToScreen(QWidget* form, int designHeight, int designWidth)
{
    QScreen* screen = form ? form->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the design size stands in for it.
    const QSize size = screen ? screen->availableGeometry().size() : QSize(designWidth, designHeight);
    return ScaleFormToScreen(form, designHeight, designWidth, size.width(), size.height());
}
