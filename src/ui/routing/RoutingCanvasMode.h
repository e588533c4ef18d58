#pragma once

#include <QString>
#include <array>
#include <optional>

namespace olbrix {

// How the routing diagram lays its cards out: three tiers joined by cables, or one mixer row.
enum class RoutingCanvasMode { diagram, mixer };

namespace RoutingCanvasModes {

inline constexpr std::array<RoutingCanvasMode, 2> all { RoutingCanvasMode::diagram,
    RoutingCanvasMode::mixer };

// "diagram", "mixer".
QString rawValue(RoutingCanvasMode mode);
// None for any other text.
std::optional<RoutingCanvasMode> fromRawValue(const QString& raw);
// "Diagram", "Mixer".
QString title(RoutingCanvasMode mode);

} // namespace RoutingCanvasModes
} // namespace olbrix
