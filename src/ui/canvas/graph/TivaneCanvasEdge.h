#pragma once

#include <QString>
#include <optional>

namespace olbrix {

// One wire of the canvas graph; the signal flows from `from` to `to` (node ids).
struct TivaneCanvasEdge {
    QString id;
    QString from;
    QString to;
    // A monitoring wire from the clock, meter or recorder: carries no audio, cannot be undone.
    bool isTool = false;
    // Milliseconds; only on wires into an output node, and only above zero.
    std::optional<double> latency;
    // On the first wire after each bus: the destination a plug-in may be spliced into here.
    std::optional<QString> insertDestID;

    friend bool operator==(const TivaneCanvasEdge&, const TivaneCanvasEdge&) = default;
};

} // namespace olbrix
