/*
 * Fills a rounded shape and then strokes a border inside it, leaving the caller's pen, brush and
 * render hints as they were.
 */
#include "ui/canvas/blocks/TivaneCanvasFrame.h"

#include <QPainter>
#include <QPainterPath>

namespace olbrix::TivaneCanvasFrame {

void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border,
    double borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (border.alpha() > 0 && borderWidth > 0) {
        // A stroke straddles its path, so the path moves in by half: a width of 1 gives 0.5, and
        // the border stays within `rect`.
        const double half = borderWidth / 2;
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    painter.restore();
}

} // namespace olbrix::TivaneCanvasFrame
