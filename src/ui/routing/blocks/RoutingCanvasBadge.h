#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A tinted tile with a symbol: the tint at 0.14 in a square with corners of a quarter of its side,
// the symbol at 0.55 of the side in the tint. Main thread.
namespace olbrix::RoutingCanvasBadge {

void paint(QPainter& painter, const QPointF& topLeft, double size, const QString& symbol, const QColor& tint);

} // namespace olbrix::RoutingCanvasBadge
