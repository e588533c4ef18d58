#pragma once

#include <QImage>

class QPainter;
class QRectF;

namespace olbrix::TivaneCanvasTileShadow {

// Black at opacity 0.45 around a 76-point rounded square, blurred by `radius`; its device
// pixel ratio set. An image, not a pixmap: the cache outlives the application object at exit.
const QImage& image(int radius, qreal devicePixelRatio);
// Draws the shadow of the tile at `tile` (world points), 6 points down.
void paint(QPainter& painter, const QRectF& tile, int radius);

} // namespace olbrix::TivaneCanvasTileShadow
