#pragma once

#include "ui/canvas/graph/TivaneCanvasKind.h"

#include <QString>
#include <optional>

namespace olbrix {

struct TivaneCanvasGraph;
struct TivaneCanvasNode;

// Which panels the inspector shows, and what each is given: for a selected node its look panel,
// then the panel of its kind; with no node selected, the panel about the sidebar's selection.
struct TivaneCanvasPanelChoice {
    struct Node {
        QString id;
        QString defaultGlyph;
        TivaneCanvasKind kind;
        // An output node whose device runs the graph's clock.
        bool isClock = false;
        friend bool operator==(const Node&, const Node&) = default;
    };

    // None: off the graph.
    std::optional<Node> node;

    // The panels for the selected node (none: off the graph). A plain rule.
    static TivaneCanvasPanelChoice forNode(const TivaneCanvasGraph& graph, const TivaneCanvasNode* node);
    // Whether `other` shows the same panels (same node, same kind), which then only take its
    // values, or new ones must be built.
    bool samePanels(const TivaneCanvasPanelChoice& other) const;

    friend bool operator==(const TivaneCanvasPanelChoice&, const TivaneCanvasPanelChoice&) = default;
};

} // namespace olbrix
