#pragma once

#include "ui/canvas/graph/TivaneCanvasKind.h"

#include <QColor>
#include <QString>
#include <optional>

namespace olbrix {

// One node of the canvas graph: what it stands for and every text and mark its tile shows.
struct TivaneCanvasNode {
    // Made from the model's own ids, so it stays the same from one build to the next.
    QString id;
    TivaneCanvasKind kind;
    QString title;
    // Two or three characters: "AP", "BUS", "OUT", a slot number…
    QString mark;
    // Group and role, e.g. "INPUTS · App Source".
    QString kindLabel;
    // One live line of state.
    QString subtitle;
    // The symbol name the tile shows unless the user chose a look.
    QString glyph;
    QColor tint;
    // 0 sources and tools, 1 buses, 2 inserts and racks, 3 outputs.
    int depth = 0;
    bool isTool = false;
    // At most one per destination: on its last insert.
    std::optional<QString> latencyBadge;
    // A mix nobody feeds, a missing output device.
    bool warn = false;
    // A source's latest linear peak, only while the mix is engaged.
    std::optional<float> peak;

    friend bool operator==(const TivaneCanvasNode&, const TivaneCanvasNode&) = default;
};

} // namespace olbrix
