#pragma once

#include "ui/canvas/graph/TivaneCanvasEdge.h"
#include "ui/canvas/graph/TivaneCanvasLayout.h"
#include "ui/canvas/graph/TivaneCanvasNode.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace olbrix {

struct TivaneCanvasSnapshot;

// Node id → top-left corner of the node's column, in world points.
using TivaneCanvasPositions = QHash<QString, QPointF>;

// The whole mix as nodes and wires with a position for every node, built afresh from a snapshot
// on every render and never stored. Node ids outlive a build: the selection, dragged positions
// and custom looks are keyed by them.
struct TivaneCanvasGraph {
    // One drawable wire, in world points.
    struct Link {
        struct Route {
            QString channelID;
            QString destID;
            friend bool operator==(const Route&, const Route&) = default;
        };
        struct Output {
            QString destID;
            QString uid;
            friend bool operator==(const Output&, const Output&) = default;
        };
        // What undoing the wire means.
        using Disconnect = std::variant<Route, Output>;

        QString id;
        QPointF from;
        QPointF to;
        QPointF mid;
        // Leaves and enters through the tops and bottoms of the tiles rather than their sides.
        bool vertical = false;
        bool isTool = false;
        std::optional<double> latency;
        std::optional<QString> insertDestID;
        std::optional<Disconnect> disconnect;

        friend bool operator==(const Link&, const Link&) = default;
    };

    // Column and tile geometry shared by the layouts, the wires and the tiles.
    static constexpr double kColumnWidth = 132;
    static constexpr double kTileSize = 76;
    static constexpr double kTileLeft = 28;
    // The tile, 9 points, and the two text lines under it.
    static constexpr double kColumnHeight = kTileSize + 9 + 34;

    std::vector<TivaneCanvasNode> nodes;
    std::vector<TivaneCanvasEdge> edges;
    TivaneCanvasPositions positions;
    // The rack layout; the board refits when this changes.
    bool vertical = false;
    // Main's clock device: its name, or "none".
    QString clockLabel = QStringLiteral("none");
    // None when Main plays nowhere.
    std::optional<QString> clockUID;
    // Of the clock device; 0 when it is not among the devices.
    double sampleRate = 0;

    // Reads only. `moved` holds dragged positions; ids not in the graph are ignored.
    static TivaneCanvasGraph build(const TivaneCanvasSnapshot& snapshot, TivaneCanvasLayout layout,
        const TivaneCanvasPositions& moved = {});

    // The first node with that id; none for none.
    const TivaneCanvasNode* node(const std::optional<QString>& id) const;

    // One position per node (TivaneCanvasGeometry.cpp).
    static TivaneCanvasPositions layoutPositions(
        const std::vector<TivaneCanvasNode>& nodes, TivaneCanvasLayout layout);
    // The world rectangle holding every node with its margins.
    QRectF bounds() const;
    // One per edge whose two nodes have positions, in edge order.
    std::vector<Link> links() const;
    // None for tool wires and for wires inside a chain.
    std::optional<Link::Disconnect> disconnect(const TivaneCanvasEdge& edge) const;
};

} // namespace olbrix
