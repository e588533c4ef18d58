#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace olbrix::TivaneCanvasFrame {

// A rounded rectangle over the whole of `rect`, its border drawn inside it, as the canvas's
// pills, buttons and tiles are framed. A transparent `border` draws none. Main thread only.
void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border,
    double borderWidth = 1);

} // namespace olbrix::TivaneCanvasFrame
