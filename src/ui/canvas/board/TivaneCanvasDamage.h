#pragma once

#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <QRectF>
#include <QStringList>
#include <optional>

// What of the board a new render must repaint: only the tiles whose nodes changed, when nothing
// else did (a fader step changes one source's subtitle); the whole board otherwise. Pure.
namespace olbrix::TivaneCanvasDamage {

// The ids of the nodes that differ between the two graphs, in `after`'s order; none when more
// changed than node contents (a node came, went or moved, a wire changed, the layout turned).
std::optional<QStringList> changedNodes(const TivaneCanvasGraph& before, const TivaneCanvasGraph& after);

// Everything a node's tile draws, in world points: the column, the shadow, the ports, the
// warning mark and the latency badge that stand out of the tile.
QRectF paintedRect(QPointF position);

} // namespace olbrix::TivaneCanvasDamage
