/*
 * Turns wire ends, zoom and pan into shapes: a wire's curve, its control group and the dot grid. A
 * path bends through control points computed from the same two ends, and the group is laid out
 * around a given mid point. The functions share no state, so they can be called in any order.
 */
#include "ui/canvas/board/TivaneCanvasWireGeometry.h"

#include <algorithm>
#include <cmath>

namespace olbrix::TivaneCanvasWireGeometry {

Controls controls(QPointF from, QPointF to, bool vertical)
{
    if (vertical) {
        // Half the drop, but not under 40: a drop of 200 gives 100, and one of 50 gives 40 instead
        // of 25.
        const double c = std::max(std::abs(to.y() - from.y()) * 0.5, 40.0);
        return { QPointF(from.x(), from.y() + c), QPointF(to.x(), to.y() - c) };
    }
    const double c = std::max(std::abs(to.x() - from.x()) * 0.45, 45.0);
    return { QPointF(from.x() + c, from.y()), QPointF(to.x() - c, to.y()) };
}

QPainterPath path(QPointF from, QPointF to, bool vertical)
{
    const Controls c = controls(from, to, vertical);
    QPainterPath out(from);
    out.cubicTo(c.first, c.second, to);
    return out;
}

Chip chip(QPointF mid, bool hasInsert, std::optional<QSizeF> latencyLabel, bool hasDisconnect)
{
    Chip out;
    const QPointF topLeft = mid - QPointF(9, 9);
    const double height = std::max(kChipButton, latencyLabel ? latencyLabel->height() : 0.0);
    // Starting at −5 cancels the first item's gap, and an absent item adds −5 + 5 = 0. Two buttons
    // give 43, so the group starts 12 further left than a lone button.
    double width = -5;
    for (const double item : { hasInsert ? kChipButton : -5.0, latencyLabel ? latencyLabel->width() : -5.0,
             hasDisconnect ? kChipButton : -5.0 })
        width += item + 5;
    // The group is centred on the wire, so a latency label cannot push the × under the tile the
    // wire enters; a lone button keeps its place on the mid point.
    double x = topLeft.x() - std::max(0.0, width - kChipButton) / 2;
    const auto place = [&](double width, double itemHeight) {
        const QRectF rect(x, topLeft.y() + (height - itemHeight) / 2, width, itemHeight);
        x += width + 5;
        return rect;
    };
    if (hasInsert)
        out.insert = place(kChipButton, kChipButton);
    if (latencyLabel)
        out.latency = place(latencyLabel->width(), latencyLabel->height());
    if (hasDisconnect)
        out.disconnect = place(kChipButton, kChipButton);
    return out;
}

bool latencyWarns(double milliseconds)
{
    return milliseconds > 8;
}

std::optional<Grid> grid(double zoom, QPointF pan)
{
    const double s = 22 * zoom;
    if (s <= 11)
        return std::nullopt;
    const auto first = [s](double offset) {
        // fmod keeps the sign of the offset, so a positive remainder steps back once: with spacing
        // 22, pan 30 gives 8 and then −14, while pan −30 gives −8.
        const double r = std::fmod(offset, s);
        return r > 0 ? r - s : r;
    };
    return Grid { s, QPointF(first(pan.x()), first(pan.y())) };
}

} // namespace olbrix::TivaneCanvasWireGeometry
