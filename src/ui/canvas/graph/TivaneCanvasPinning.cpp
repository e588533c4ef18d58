#include "ui/canvas/graph/TivaneCanvasPinning.h"

#include <vector>

namespace olbrix::TivaneCanvasPinning {

namespace {

// The layouts' own pitch between neighbours in a column or a row.
constexpr double kStep = 158;

bool overlapsAny(const QRectF& column, const std::vector<QRectF>& taken)
{
    for (const QRectF& other : taken)
        if (column.intersects(other))
            return true;
    return false;
}

} // namespace

QRectF footprint(QPointF position)
{
    return QRectF(position, QSizeF(TivaneCanvasGraph::kColumnWidth, TivaneCanvasGraph::kColumnHeight));
}

void keepClearOfPinned(TivaneCanvasPositions& positions, const QSet<QString>& pinned,
    const std::vector<TivaneCanvasNode>& nodes, TivaneCanvasLayout layout)
{
    std::vector<QRectF> pins;
    for (const auto& node : nodes)
        if (pinned.contains(node.id) && positions.contains(node.id))
            pins.push_back(footprint(positions.value(node.id)));
    if (pins.empty())
        return;

    // What stays: the pins and every node already clear of them, in node order.
    std::vector<QRectF> taken = pins;
    std::vector<const TivaneCanvasNode*> blocked;
    for (const auto& node : nodes) {
        if (pinned.contains(node.id) || !positions.contains(node.id))
            continue;
        const QRectF column = footprint(positions.value(node.id));
        if (overlapsAny(column, pins))
            blocked.push_back(&node);
        else
            taken.push_back(column);
    }

    const QPointF axis = layout == TivaneCanvasLayout::rack ? QPointF(kStep, 0) : QPointF(0, kStep);
    for (const auto* node : blocked) {
        const QPointF start = positions.value(node->id);
        // Every try that fails meets one of the taken columns, so this many tries always end.
        const auto tries = 2 * int(taken.size()) + 2;
        for (int i = 1; i <= tries; ++i) {
            // +1, −1, +2, −2, … steps: the nearest free place, below or right first.
            const int whole = (i + 1) / 2;
            const double steps = i % 2 == 1 ? double(whole) : -double(whole);
            const QPointF candidate = start + axis * steps;
            if (!overlapsAny(footprint(candidate), taken)) {
                positions.insert(node->id, candidate);
                break;
            }
        }
        taken.push_back(footprint(positions.value(node->id)));
    }
}

} // namespace olbrix::TivaneCanvasPinning
