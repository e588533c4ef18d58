#pragma once

#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace olbrix::TivaneCanvasPatching {

// Feed or stop feeding a destination from a source.
struct ToggleRoute {
    QString channelID;
    QString destID;
    friend bool operator==(const ToggleRoute&, const ToggleRoute&) = default;
};
// Add or remove an output device of a destination.
struct ToggleOutput {
    QString destID;
    QString uid;
    friend bool operator==(const ToggleOutput&, const ToggleOutput&) = default;
};
using Action = std::variant<ToggleRoute, ToggleOutput>;

// A source and a mix node, or a mix node and an output, in either order; none for every other
// pair (a clock, meter or recorder never patches).
std::optional<Action> actionFor(const TivaneCanvasNode& dragged, const TivaneCanvasNode& target);

// `outputs` with the first `uid` removed when present, else with `uid` appended: a drop again
// on the same pair undoes it. (Undoing a wire removes every copy: `toggledOutputs(…, false)`.)
QStringList toggledOutput(QStringList outputs, const QString& uid);

} // namespace olbrix::TivaneCanvasPatching
