// Layouts, bounds and wire geometry of the canvas graph.
#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace olbrix {

namespace {

using Nodes = std::vector<const TivaneCanvasNode*>;

// Non-tool nodes grouped by depth, ascending; each group keeps the input order.
std::map<int, Nodes> byDepth(const Nodes& nodes)
{
    // A std::map iterates by key, which gives the ascending order; push_back keeps the input order
    // inside a group.
    std::map<int, Nodes> groups;
    for (const auto* node : nodes)
        groups[node->depth].push_back(node);
    return groups;
}

// One column per depth, 178 apart, each centred on y = 250: three nodes land at 92, 250 and 408.
// The tools form a row 162 below the lowest node, or at y = 162 when there are no other nodes.
void layOutFlow(const Nodes& nodes, const Nodes& tools, TivaneCanvasPositions& out)
{
    std::optional<double> lowest;
    for (const auto& [depth, group] : byDepth(nodes)) {
        const auto n = double(group.size());
        for (std::size_t j = 0; j < group.size(); ++j) {
            const QPointF p(178.0 * depth + 40, 158.0 * double(j) + 250 - 79 * (n - 1));
            out.insert(group[j]->id, p);
            lowest = std::max(lowest.value_or(p.y()), p.y());
        }
    }
    const double y = lowest ? *lowest + 162 : 162;
    for (std::size_t i = 0; i < tools.size(); ++i)
        out.insert(tools[i]->id, QPointF(178.0 * double(i) + 40, y));
}

// One row per depth, 168 apart, filled from the left. The tools stand in a column to the right of
// the widest row: with three nodes in it, at x = 158 × 3 + 130 = 604.
void layOutRack(const Nodes& nodes, const Nodes& tools, TivaneCanvasPositions& out)
{
    // Starts at 1 so that the tool column keeps a full column's distance when there are no other
    // nodes.
    std::size_t widest = 1;
    for (const auto& [depth, group] : byDepth(nodes)) {
        widest = std::max(widest, group.size());
        for (std::size_t j = 0; j < group.size(); ++j)
            out.insert(group[j]->id, QPointF(158.0 * double(j) + 70, 168.0 * depth + 30));
    }
    const double x = 158.0 * double(widest) + 70 + 60;
    for (std::size_t i = 0; i < tools.size(); ++i)
        out.insert(tools[i]->id, QPointF(x, 168.0 * double(i) + 30));
}

// From −0.8 to +0.8 along a side of k nodes; 0 for a lone node.
double spread(std::size_t i, std::size_t k)
{
    // A lone node would divide by zero below. Three nodes give −0.8, 0 and +0.8.
    if (k == 1)
        return 0;
    return (double(i) / double(k - 1) - 0.5) * 1.6;
}

// Depth 1 forms a column at x = 404 centred on y = 275, lower depths fan out to its left and
// higher ones to its right. The tools go in a row at y = 545.
void layOutHub(const Nodes& nodes, const Nodes& tools, TivaneCanvasPositions& out)
{
    Nodes centre;
    Nodes left;
    Nodes right;
    for (const auto* node : nodes) {
        if (node->depth == 1)
            centre.push_back(node);
        else if (node->depth < 1)
            left.push_back(node);
        else
            right.push_back(node);
    }
    const auto m = double(centre.size());
    for (std::size_t i = 0; i < centre.size(); ++i)
        out.insert(centre[i]->id, QPointF(404, 150.0 * double(i) + 275 - 75 * (m - 1)));

    // `s` is the side, −1 or +1. Each depth step beyond the first adds 165, and the ends of a side
    // bow outwards by up to 24. On the left at depth 0, the first of three nodes has e = −0.8 and
    // lands at (404 − 239, 275 − 160) = (165, 115), the middle one at (189, 275).
    const auto side = [&out](const Nodes& list, double s) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const double e = spread(i, list.size());
            const double t = std::abs(double(list[i]->depth) - 1);
            out.insert(
                list[i]->id, QPointF(404 + s * (30 * std::abs(e) + 165 * (t - 1) + 215), 275 + 200 * e));
        }
    };
    side(left, -1);
    side(right, +1);

    const std::size_t k = tools.size();
    for (std::size_t i = 0; i < k; ++i) {
        // A lone tool stands under the centre, which also avoids dividing by zero. Three tools
        // land at 227.75, 404 and 580.25.
        const double x = k == 1 ? 404 : (double(i) / double(k - 1) - 0.5) * 1.5 * 235 + 404;
        out.insert(tools[i]->id, QPointF(x, 545));
    }
}

// The result points into `nodes` and holds only while that vector is unchanged.
const TivaneCanvasNode* findNode(const std::vector<TivaneCanvasNode>& nodes, const QString& id)
{
    for (const auto& node : nodes)
        if (node.id == id)
            return &node;
    return nullptr;
}

// Where a wire between nodes at A and B leaves and enters: a tool's from its top to the bottom of
// its target, wherever they lie; any other's through the sides that face each other, or the top
// and bottom when the nodes lie more above each other than beside.
void placeEnds(TivaneCanvasGraph::Link& link, QPointF A, QPointF B, bool isTool)
{
    using Graph = TivaneCanvasGraph;
    constexpr double right = Graph::kTileLeft + Graph::kTileSize;
    constexpr double centre = Graph::kColumnWidth / 2;
    constexpr double middle = Graph::kTileSize / 2;
    const double dx = B.x() - A.x();
    const double dy = B.y() - A.y();
    // Tested before the distances, because a tool wire keeps its top-to-bottom direction even when
    // its target lies beside or below it.
    if (isTool) {
        link.from = QPointF(A.x() + centre, A.y());
        link.to = QPointF(B.x() + centre, B.y() + Graph::kTileSize);
        link.vertical = true;
    } else if (std::abs(dy) <= std::abs(dx)) {
        // Equal distances count as beside each other. With dx ≥ 0 the wire leaves the right side
        // of A and enters the left side of B; otherwise both sides swap.
        link.vertical = false;
        link.from = QPointF(A.x() + (dx >= 0 ? right : Graph::kTileLeft), A.y() + middle);
        link.to = QPointF(B.x() + (dx >= 0 ? Graph::kTileLeft : right), B.y() + middle);
    } else {
        link.vertical = true;
        link.from = QPointF(A.x() + centre, A.y() + (dy >= 0 ? Graph::kTileSize : 0));
        link.to = QPointF(B.x() + centre, B.y() + (dy >= 0 ? 0 : Graph::kTileSize));
    }
}

} // namespace

// Splits the nodes into tools and the rest, since the layouts place tools apart from the depth
// groups. The lists hold pointers into `nodes`, which are used only during this call.
TivaneCanvasPositions TivaneCanvasGraph::layoutPositions(
    const std::vector<TivaneCanvasNode>& nodes, TivaneCanvasLayout layout)
{
    Nodes plain;
    Nodes tools;
    for (const auto& node : nodes)
        (node.isTool ? tools : plain).push_back(&node);
    TivaneCanvasPositions out;
    switch (layout) {
    case TivaneCanvasLayout::flow:
        layOutFlow(plain, tools, out);
        break;
    case TivaneCanvasLayout::rack:
        layOutRack(plain, tools, out);
        break;
    case TivaneCanvasLayout::hub:
        layOutHub(plain, tools, out);
        break;
    }
    return out;
}

// Encloses the stored positions, moved ones included, with a margin; an empty graph gets a fixed
// area so that callers still have a usable size.
QRectF TivaneCanvasGraph::bounds() const
{
    if (positions.isEmpty())
        return QRectF(0, 0, 640, 420);
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    // The first position replaces the zeros, so the origin does not stretch the bounds when all
    // nodes lie away from it.
    bool first = true;
    for (const QPointF& p : positions) {
        minX = first ? p.x() : std::min(minX, p.x());
        maxX = first ? p.x() : std::max(maxX, p.x());
        minY = first ? p.y() : std::min(minY, p.y());
        maxY = first ? p.y() : std::max(maxY, p.y());
        first = false;
    }
    // Positions are top-left corners, so the right and bottom margins also have to cover the node
    // itself. A single node at (40, 250) gives x from −30 to 242 and y from 180 to 440.
    const double left = minX - 70;
    const double right = maxX + 202;
    const double top = minY - 70;
    const double bottom = maxY + 190;
    // Keeps the size at 1 or more, so a caller may divide by it.
    const double width = right - left > 1 ? right - left : 1;
    const double height = bottom - top > 1 ? bottom - top : 1;
    return QRectF(left, top, width, height);
}

// Resolves each edge against the current positions, so the result is a copy that goes stale once a
// node moves. Links keep the order of the edges.
std::vector<TivaneCanvasGraph::Link> TivaneCanvasGraph::links() const
{
    std::vector<Link> out;
    out.reserve(edges.size());
    for (const auto& edge : edges) {
        const auto a = positions.constFind(edge.from);
        const auto b = positions.constFind(edge.to);
        // An edge with an end that has no position is left out, as there is nowhere to draw it to.
        if (a == positions.constEnd() || b == positions.constEnd())
            continue;
        Link link;
        link.id = edge.id;
        placeEnds(link, *a, *b, edge.isTool);
        // The midpoint of the ends also lies on the curve, because the wire's two control points
        // are offset by equal and opposite amounts.
        link.mid = QPointF((link.from.x() + link.to.x()) * 0.5, (link.from.y() + link.to.y()) * 0.5);
        link.isTool = edge.isTool;
        link.latency = edge.latency;
        link.insertDestID = edge.insertDestID;
        link.disconnect = disconnect(edge);
        out.push_back(std::move(link));
    }
    return out;
}

// Tells what removing the wire would undo: a channel's route to a destination, or a destination's
// use of an output. Wires inside a chain, such as bus to first insert, match neither case and give
// none.
std::optional<TivaneCanvasGraph::Link::Disconnect> TivaneCanvasGraph::disconnect(
    const TivaneCanvasEdge& edge) const
{
    // Checked first because a clock wire also ends at an output node, which the last case looks
    // for.
    if (edge.isTool)
        return std::nullopt;
    const TivaneCanvasNode* from = findNode(nodes, edge.from);
    const TivaneCanvasNode* to = findNode(nodes, edge.to);
    if (!from || !to)
        return std::nullopt;
    if (const auto* source = std::get_if<TivaneCanvasKind::Source>(&from->kind.value)) {
        if (const auto destination = to->kind.destinationID())
            return Link::Route { source->channelID, *destination };
        return std::nullopt;
    }
    // The start may be a bus, an insert or an empty rack: the last node of the chain feeds the
    // output, so the destination is taken from whichever it is.
    if (const auto* output = std::get_if<TivaneCanvasKind::Output>(&to->kind.value)) {
        if (const auto destination = from->kind.destinationID())
            return Link::Output { *destination, output->uid };
    }
    return std::nullopt;
}

} // namespace olbrix
