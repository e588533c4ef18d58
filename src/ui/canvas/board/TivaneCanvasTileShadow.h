#pragma once

#include <QImage>

class QPainter;
class QRectF;

namespace olbrix {

// The soft shadow under a node tile, blurred once per radius and screen scale and then only
// drawn: a board repaints dozens of tiles per second while meters run.
namespace TivaneCanvasTileShadow {

// Black at opacity 0.45 around a 76-point rounded square, blurred by `radius`; its device
// pixel ratio set. An image, not a pixmap: the cache outlives the application object at exit.
const QImage& image(int radius, qreal devicePixelRatio);
// Draws the shadow of the tile at `tile` (world points), 6 points down.
void paint(QPainter& painter, const QRectF& tile, int radius);

} // namespace TivaneCanvasTileShadow

} // namespace olbrix
