/*
 * Finds the destination a node belongs to by testing the three alternatives that carry a
 * destination id; the other five give none.
 */
#include "ui/canvas/graph/TivaneCanvasKind.h"

namespace olbrix {

std::optional<QString> TivaneCanvasKind::destinationID() const
{
    if (const auto* bus = std::get_if<Bus>(&value))
        return bus->destID;
    if (const auto* rack = std::get_if<Rack>(&value))
        return rack->destID;
    if (const auto* plugin = std::get_if<Plugin>(&value))
        return plugin->destID;
    return std::nullopt;
}

} // namespace olbrix
