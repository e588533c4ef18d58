/*
 * Draws a card back to front: shadow, window-coloured fill, inner border. The state flags take
 * effect through two small value types: selected alone picks the shadow, selected and highlighted
 * together pick the border, and dashed passes through unchanged. The shadow step can also be used
 * alone, with its own corner radius and offset.
 */
#include "ui/routing/RoutingCanvasChrome.h"

#include "ui/palettes/Native.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QPainter>
#include <cmath>

namespace olbrix::RoutingCanvasChrome {

Border border(bool selected, bool highlighted, bool dashed, const QPalette& palette)
{
    if (highlighted)
        return { Native::good, 1.75, dashed };
    if (selected)
        return { Native::accentDeep, 1.75, dashed };
    return { DesignPaint::withOpacity(WidgetStyle::primary(palette), 0.22), 1.1, dashed };
}

Shadow shadow(bool selected)
{
    return selected ? Shadow { 0.14, 12 } : Shadow { 0.08, 7 };
}

void paintShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const Shadow& shadow, double dy)
{
    // Rings of falling opacity stand in for a blur of `radius`.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One ring for each two units of radius, but never under three: radius 12 gives 6 rings, and 7
    // gives 4 because lround(3.5) rounds up.
    const int steps = std::max(3, static_cast<int>(std::lround(shadow.radius / 2)));
    const QRectF base = rect.translated(0, dy);
    for (int i = steps; i >= 1; --i) {
        const double grow = shadow.radius * i / steps / 2.0;
        // The same for each ring; the darkening towards the middle comes from the rings
        // overlapping. Opacity 0.08 with 4 rings gives 0.16 / 5 = 0.032.
        const double alpha = shadow.opacity * 2.0 / (steps + 1);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)));
        painter.drawRoundedRect(
            base.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    }
    painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, bool selected, bool highlighted, bool dashed,
    const QPalette& palette)
{
    paintShadow(painter, rect, kRadius, shadow(selected), 2);
    DesignPaint::fillRounded(painter, rect, kRadius, palette.color(QPalette::Window));
    const Border edge = border(selected, highlighted, dashed, palette);
    DesignPaint::strokeInside(painter, rect, kRadius, edge.colour, edge.width,
        edge.dashed ? QVector<qreal> { 5, 4 } : QVector<qreal> {}, Qt::FlatCap);
}

} // namespace olbrix::RoutingCanvasChrome
