#pragma once

#include "ui/canvas/graph/TivaneCanvasGraph.h"
#include "ui/canvas/graph/TivaneCanvasLayout.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <optional>

namespace olbrix {

// The destination the plug-in picker is open for.
struct TivaneCanvasPluginTarget {
    QString id;
    friend bool operator==(const TivaneCanvasPluginTarget&, const TivaneCanvasPluginTarget&) = default;
};

// Everything the canvas's parts share, held once by the view root and never stored: leaving
// the canvas style and coming back starts again from these values (only node looks persist).
// The parts read it and write it through the root, which renders again after a change.
struct TivaneCanvasState {
    TivaneCanvasLayout layout = TivaneCanvasLayout::flow;
    double zoom = 0.9;
    // Where world (0, 0) lies on the board, in board points.
    QPointF pan;
    // Positions the user dragged nodes to; they override the layout until Tidy.
    TivaneCanvasPositions moved;
    std::optional<QString> selectedID;
    // The tool rail: open (wide) or collapsed, its expanded groups, the tool whose choices show.
    bool paletteOpen = true;
    QSet<QString> openGroups { QStringLiteral("INPUTS"), QStringLiteral("ROUTING"), QStringLiteral("INSERTS"),
        QStringLiteral("OUTPUTS") };
    std::optional<QString> openTool;
    std::optional<TivaneCanvasPluginTarget> pluginTarget;
    // Increased to make the board fit the graph again.
    int fitToken = 0;
    // Increased when a node's look changes, so the next render reads the looks again.
    int lookEpoch = 0;
    // Once true, the canvas creates the capture controller when it needs one.
    bool captureArmed = false;
};

} // namespace olbrix
