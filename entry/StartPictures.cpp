/*
 * Paints three pixmaps in code: a background with an illustration, a small mark and a line of
 * text. startBackground works out one scale and hands it with the drawing area to title, lens and
 * chart, which place everything in units of a 416 by 640 design multiplied by that scale. The lens
 * and the mark share the particle drawing, each with a Dice of its own that starts from the same
 * state, so no call depends on an earlier one. A QGuiApplication must exist first, as for any
 * QPixmap.
 */
#include "entry/StartPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace kelpo {

namespace {

const QColor kInk(22, 62, 110);
const QColor kSoftInk(70, 100, 140);
const QColor kTop(241, 248, 254);
const QColor kBottom(212, 230, 247);

// A fixed sequence, so the picture is the same at every start.
class Dice {
public:
    double next()
    {
        // Unsigned overflow wraps by definition, which this step relies on. Dropping the 11 low
        // bits leaves 53, as many as a double holds exactly, so the quotient runs from 0 up to but
        // not including 1.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53);
    }
    double between(double a, double b) { return a + (b - a) * next(); }

private:
    unsigned long long state_ = 20250101ULL;
};

void particle(QPainter& p, QPointF c, double r, QColor base, int alpha = 255)
{
    // The light spot sits up and to the left of the middle. With r = 10 it is about 5 away from
    // the centre and the gradient ends at 13, so the far edge, about 15 away, has the plain base
    // colour.
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.35), r * 1.3);
    QColor light = base.lighter(160);
    light.setAlpha(alpha);
    base.setAlpha(alpha);
    g.setColorAt(0, light);
    g.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// An agglomerate: primary particles stuck together around a centre.
void agglomerate(QPainter& p, Dice& dice, QPointF centre, double scale, int count, QColor colour)
{
    QPointF at = centre;
    for (int i = 0; i < count; ++i) {
        // Each round takes three numbers (radius, angle, distance), even the last, whose position
        // goes unused; another count therefore shifts whatever is drawn later from the same dice.
        const double r = dice.between(5, 11) * scale;
        particle(p, at, r, colour);
        const double angle = dice.between(0, 2 * M_PI);
        at = centre + QPointF(std::cos(angle), std::sin(angle)) * dice.between(4, 16) * scale;
    }
}

void title(QPainter& p, const QRectF& area, double s)
{
    QFont big(QStringLiteral("DejaVu Sans"));
    // A pixel size must be above zero; the floor matters for small scales, as 44 * 0.1 would give
    // 4.
    big.setPixelSize(std::max(8, int(44 * s)));
    big.setBold(true);
    p.setFont(big);
    p.setPen(kInk);
    p.drawText(QRectF(area.left() + 32 * s, area.top() + 26 * s, area.width() - 48 * s, 56 * s),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelpo"));

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(std::max(6, int(15 * s)));
    p.setFont(small);
    p.setPen(kSoftInk);
    p.drawText(QRectF(area.left() + 34 * s, area.top() + 84 * s, area.width() - 50 * s, 44 * s),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Workplace exposure to airborne particles and nanomaterials"));
}

// A magnifier over a cloud of particles, with agglomerates inside the lens.
void lens(QPainter& p, const QRectF& area, double s)
{
    const QPointF centre(area.left() + 190 * s, area.top() + 265 * s);
    const double radius = 104 * s;
    Dice dice;

    // The cloud drifting through the picture.
    for (int i = 0; i < 90; ++i) {
        const QPointF at(area.left() + dice.between(20, 400) * s, area.top() + dice.between(140, 400) * s);
        // Particles under the glass or touching its rim are left out. Both points scale alike, so
        // the same ones drop out at each size.
        if (QLineF(at, centre).length() < radius + 6 * s)
            continue;
        particle(p, at, dice.between(1.5, 4.5) * s, QColor(60, 130, 190), int(dice.between(70, 170)));
    }

    // The handle, then the glass.
    p.setPen(QPen(QColor(90, 110, 135), 14 * s, Qt::SolidLine, Qt::RoundCap));
    // 0.72 on both axes is about 1.02 radii from the centre, so the handle starts on the rim. It
    // is drawn before the glass, which then covers the inner part of its round cap.
    const QPointF from = centre + QPointF(radius * 0.72, radius * 0.72);
    p.drawLine(from, from + QPointF(62 * s, 62 * s));
    QRadialGradient glass(centre, radius);
    glass.setColorAt(0, QColor(255, 255, 255));
    glass.setColorAt(1, QColor(222, 238, 252));
    p.setBrush(glass);
    p.setPen(QPen(QColor(90, 110, 135), 7 * s));
    p.drawEllipse(centre, radius, radius);

    // The clip must end with this function, or the chart drawn next with the same painter would be
    // cut to the lens.
    p.save();
    QPainterPath inside;
    // The rim is 7 wide and centred on radius 104, so its inner edge is at 100.5; clipping at 100
    // keeps the contents off it.
    inside.addEllipse(centre, radius - 4 * s, radius - 4 * s);
    p.setClipPath(inside);
    agglomerate(p, dice, centre + QPointF(-38 * s, -30 * s), s * 1.3, 9, QColor(30, 120, 160));
    agglomerate(p, dice, centre + QPointF(40 * s, -8 * s), s * 1.2, 7, QColor(40, 90, 170));
    agglomerate(p, dice, centre + QPointF(-10 * s, 48 * s), s * 1.1, 11, QColor(20, 140, 140));
    for (int i = 0; i < 14; ++i) {
        const QPointF at = centre + QPointF(dice.between(-80, 80) * s, dice.between(-80, 80) * s);
        particle(p, at, dice.between(2.5, 5) * s, QColor(70, 110, 190), 200);
    }
    p.restore();
}

// A measured series on a card: the concentration over a shift and its limit.
void chart(QPainter& p, const QRectF& area, double s)
{
    const QRectF card(area.left() + 28 * s, area.top() + 420 * s, 350 * s, 158 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 40, 90, 28));
    p.drawRoundedRect(card.translated(3 * s, 4 * s), 10 * s, 10 * s);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(190, 210, 230), 1));
    p.drawRoundedRect(card, 10 * s, 10 * s);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(std::max(6, int(11 * s)));
    p.setFont(small);
    p.setPen(kSoftInk);
    p.drawText(QRectF(card.left() + 14 * s, card.top() + 8 * s, card.width() - 28 * s, 16 * s),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("particles / cm\u00b3"));
    p.drawText(QRectF(card.left() + 14 * s, card.bottom() - 20 * s, card.width() - 28 * s, 16 * s),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("time"));

    const QRectF plot(card.left() + 18 * s, card.top() + 30 * s, card.width() - 36 * s, card.height() - 56 * s);
    p.setPen(QPen(QColor(150, 165, 185), 1.5 * s));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Background level, two work activities with their peaks, the pause between.
    QPainterPath line;
    const int n = 120;
    // Both ends are included, giving 121 points, so the curve reaches the right edge where the
    // filled area drops to the axis.
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        double v = 0.18 + 0.03 * std::sin(t * 37.0) + 0.02 * std::sin(t * 91.0);
        // Each term is a bell curve: height, middle and width as fractions of the plot. At t =
        // 0.72 the last adds 0.62 to a base near 0.2, about 0.84 and so above the limit at 0.66.
        v += 0.55 * std::exp(-std::pow((t - 0.28) / 0.07, 2));
        v += 0.35 * std::exp(-std::pow((t - 0.36) / 0.03, 2));
        v += 0.62 * std::exp(-std::pow((t - 0.72) / 0.09, 2));
        const QPointF at(plot.left() + t * plot.width(), plot.bottom() - std::min(v, 0.98) * plot.height());
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    // The fill needs a closed copy; the curve itself stays open so that its stroke does not run
    // along the axis and sides.
    QPainterPath filled = line;
    filled.lineTo(plot.bottomRight());
    filled.lineTo(plot.bottomLeft());
    filled.closeSubpath();
    QLinearGradient fill(plot.topLeft(), plot.bottomLeft());
    fill.setColorAt(0, QColor(60, 130, 200, 120));
    fill.setColorAt(1, QColor(60, 130, 200, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(filled);
    // Without this the brush would fill the open curve too, since drawPath closes it implicitly
    // for filling.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 90, 160), 2 * s));
    p.drawPath(line);

    const double limit = plot.bottom() - 0.66 * plot.height();
    p.setPen(QPen(QColor(200, 80, 60), 1.5 * s, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), limit), QPointF(plot.right(), limit));
}

} // namespace

QPixmap startBackground(const QSize& size, int panelLeft)
{
    // At least one pixel each way, because a painter cannot start on an empty pixmap.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, kTop);
    sky.setColorAt(1, kBottom);
    p.fillRect(pm.rect(), sky);

    // The illustration keeps its proportions inside the part left of the panel.
    const double s = std::min(panelLeft / 416.0, size.height() / 640.0);
    // A tiny, zero or negative scale leaves just the gradient.
    if (s > 0.05) {
        const QRectF area((panelLeft - 416 * s) / 2, 0, 416 * s, 640 * s);
        title(p, area, s);
        lens(p, area, s);
        chart(p, area, s);
    }
    return pm;
}

QPixmap startMark(const QSize& size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = size.height();
    Dice dice;
    // The scale is 1 at a height of 36; the particles centre on a square of that height and the
    // text starts just right of it.
    agglomerate(p, dice, QPointF(h * 0.5, h * 0.5), h / 36.0, 6, QColor(30, 120, 160));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(6, int(h * 0.5)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(h * 1.1, 0, size.width() - h * 1.1, h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kelpo"));
    return pm;
}

QPixmap startTasks(const QSize& size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    // The text size follows the height alone, so a narrow pixmap does not shrink it.
    f.setPixelSize(std::max(6, int(size.height() * 0.34)));
    p.setFont(f);
    p.setPen(kSoftInk);
    p.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("measure \u00b7 check \u00b7 exchange"));
    return pm;
}

} // namespace kelpo
