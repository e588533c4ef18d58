#include "ui/canvas/board/TivaneCanvasDamage.h"

#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"

namespace olbrix::TivaneCanvasDamage {

namespace {

// The widest of what stands out of the column: the shadow's blur, the warning mark, the badge.
constexpr double kOverhang = 24;

bool sameFrame(const TivaneCanvasGraph& before, const TivaneCanvasGraph& after)
{
    if (before.nodes.size() != after.nodes.size())
        return false;
    for (std::size_t i = 0; i < before.nodes.size(); ++i)
        if (before.nodes[i].id != after.nodes[i].id)
            return false;
    // The board draws nodes and wires only; the clock fields are the other parts' to show.
    return before.positions == after.positions && before.links() == after.links();
}

} // namespace

std::optional<QStringList> changedNodes(const TivaneCanvasGraph& before, const TivaneCanvasGraph& after)
{
    if (!sameFrame(before, after))
        return std::nullopt;
    QStringList changed;
    for (std::size_t i = 0; i < after.nodes.size(); ++i)
        if (!(before.nodes[i] == after.nodes[i]))
            changed.append(after.nodes[i].id);
    return changed;
}

QRectF paintedRect(QPointF position)
{
    return TivaneCanvasNodeGeometry::columnRect(position).adjusted(
        -kOverhang, -kOverhang, kOverhang, kOverhang);
}

} // namespace olbrix::TivaneCanvasDamage
