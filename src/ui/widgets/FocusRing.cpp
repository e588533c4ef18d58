/*
 * Draws the ring with the caller's painter and restores that painter's state afterwards.
 */
#include "ui/widgets/FocusRing.h"

#include "ui/palettes/Tivane.h"

#include <QPainter>
#include <QWidget>

namespace olbrix::FocusRing {

void paint(QPainter& painter, const QRectF& rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Tivane::accent, 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, the line stays inside the rectangle: a left edge at 0 is
    // stroked from 0 to 1.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void paintIfFocused(QPainter& painter, const QWidget& widget, qreal radius)
{
    if (widget.hasFocus())
        paint(painter, QRectF(widget.rect()), radius);
}

} // namespace olbrix::FocusRing
