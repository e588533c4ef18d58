/*
 * Converts a canvas mode to its stored text and its shown title, and back from the stored text.
 */
#include "ui/routing/RoutingCanvasMode.h"

namespace olbrix::RoutingCanvasModes {

QString rawValue(RoutingCanvasMode mode)
{
    return mode == RoutingCanvasMode::diagram ? QStringLiteral("diagram") : QStringLiteral("mixer");
}

std::optional<RoutingCanvasMode> fromRawValue(const QString& raw)
{
    // Searches through rawValue(), so both directions share one spelling. The match is exact:
    // "mixer" is found, "Mixer" is not.
    for (const RoutingCanvasMode mode : all)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

QString title(RoutingCanvasMode mode)
{
    return mode == RoutingCanvasMode::diagram ? QStringLiteral("Diagram") : QStringLiteral("Mixer");
}

} // namespace olbrix::RoutingCanvasModes
