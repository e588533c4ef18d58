#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace olbrix {

struct TivaneCanvasGraph;
struct TivaneCanvasNode;

// Which panels the inspector shows for a node, and what each is given.
struct TivaneCanvasPanelChoice {
    // No node of the graph is selected: the panel about the sidebar's selection.
    struct OffGraph {
        friend bool operator==(const OffGraph&, const OffGraph&) = default;
    };
    struct Source {
        QString channelID;
        friend bool operator==(const Source&, const Source&) = default;
    };
    struct Bus {
        QString destID;
        friend bool operator==(const Bus&, const Bus&) = default;
    };
    struct Rack {
        QString destID;
        friend bool operator==(const Rack&, const Rack&) = default;
    };
    struct Plugin {
        QString destID;
        QUuid slotID;
        friend bool operator==(const Plugin&, const Plugin&) = default;
    };
    struct Output {
        QString uid;
        // The graph's clock runs on this device.
        bool isClock = false;
        friend bool operator==(const Output&, const Output&) = default;
    };
    struct Clock {
        friend bool operator==(const Clock&, const Clock&) = default;
    };
    struct Meter {
        friend bool operator==(const Meter&, const Meter&) = default;
    };
    struct Recorder {
        friend bool operator==(const Recorder&, const Recorder&) = default;
    };
    using Panel = std::variant<OffGraph, Source, Bus, Rack, Plugin, Output, Clock, Meter, Recorder>;

    // The look panel above every node's own panel; none off the graph.
    struct Look {
        QString nodeID;
        QString defaultGlyph;
        friend bool operator==(const Look&, const Look&) = default;
    };

    std::optional<Look> look;
    Panel panel;

    // The panel by the kind of the selected node (none: off the graph). A plain rule.
    static TivaneCanvasPanelChoice forNode(const TivaneCanvasGraph& graph, const TivaneCanvasNode* node);
    // Whether `other` shows the same panels (same node, same kind), which then only take its
    // values, or new ones must be built.
    bool samePanels(const TivaneCanvasPanelChoice& other) const;

    friend bool operator==(const TivaneCanvasPanelChoice&, const TivaneCanvasPanelChoice&) = default;
};

} // namespace olbrix
