#pragma once

#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <QSet>

namespace olbrix::TivaneCanvasPinning {

// A node's column as laid out: the tile and the two text lines under it.
QRectF footprint(QPointF position);

// Moves every node that is not pinned off the pinned ones: a node whose column overlaps a
// pinned column steps along its layout's stacking direction (down in flow and hub, right in
// rack), nearest free place first, onto a place no other column holds. Pinned nodes and nodes
// clear of them keep their positions, so with nothing in the way the layout is untouched.
void keepClearOfPinned(TivaneCanvasPositions& positions, const QSet<QString>& pinned,
    const std::vector<TivaneCanvasNode>& nodes, TivaneCanvasLayout layout);

} // namespace olbrix::TivaneCanvasPinning
