/*
 * Works out where a node's parts lie and which node a point falls on, without keeping any state.
 * portRect is built on portCentre and dropTarget on hitRect, so a change in one carries over to
 * the other.
 */
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"

#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <algorithm>

namespace olbrix::TivaneCanvasNodeGeometry {

namespace {

constexpr double kTile = TivaneCanvasGraph::kTileSize;
constexpr double kLeft = TivaneCanvasGraph::kTileLeft;
constexpr double kColumn = TivaneCanvasGraph::kColumnWidth;

} // namespace

QRectF tileRect(QPointF position)
{
    return QRectF(position.x() + kLeft, position.y(), kTile, kTile);
}

QRectF columnRect(QPointF position)
{
    return QRectF(position.x(), position.y(), kColumn, TivaneCanvasGraph::kColumnHeight);
}

QPointF portCentre(QPointF position, Port port)
{
    switch (port) {
    case Port::left:
        return position + QPointF(kLeft, kTile / 2);
    case Port::right:
        return position + QPointF(kLeft + kTile, kTile / 2);
    case Port::top:
        return position + QPointF(kColumn / 2, 0);
    case Port::bottom:
        return position + QPointF(kColumn / 2, kTile);
    }
    return position;
}

QRectF portRect(QPointF position, Port port)
{
    const QPointF centre = portCentre(position, port);
    return QRectF(
        centre.x() - kPortDiameter / 2, centre.y() - kPortDiameter / 2, kPortDiameter, kPortDiameter);
}

QRectF hitRect(QPointF position)
{
    // 156 is the 132-point column with 12 at each side, and 108 is 16 above plus 92 below; a new
    // column width needs these changed by hand.
    return QRectF(position.x() - 12, position.y() - 16, 156, 108);
}

const TivaneCanvasNode* dropTarget(
    const TivaneCanvasGraph& graph, QPointF world, const std::optional<QString>& excludedID)
{
    for (const auto& node : graph.nodes) {
        if (excludedID && node.id == *excludedID)
            continue;
        if (hitRect(graph.positions.value(node.id)).contains(world))
            return &node;
    }
    return nullptr;
}

LevelBar levelBar(float peak)
{
    const double level = std::clamp(double(peak), 0.0, 1.0);
    // A peak of 0.5 gives 28 points; 0.01 would give 0.56 and is raised to 2, so a silent node
    // still shows a bar. `hot` looks at the unclamped peak.
    return LevelBar { std::max(kLevelBarWidth * level, 2.0), peak > 0.95f };
}

} // namespace olbrix::TivaneCanvasNodeGeometry
