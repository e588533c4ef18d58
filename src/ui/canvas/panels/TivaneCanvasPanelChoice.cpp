#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"

#include "core/Overloaded.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"

namespace olbrix {

TivaneCanvasPanelChoice TivaneCanvasPanelChoice::forNode(
    const TivaneCanvasGraph& graph, const TivaneCanvasNode* node)
{
    if (!node)
        return { std::nullopt, OffGraph {} };
    using Kind = TivaneCanvasKind;
    const Panel panel = std::visit(
        Overloaded {
            [](const Kind::Source& source) -> Panel { return Source { source.channelID }; },
            [](const Kind::Bus& bus) -> Panel { return Bus { bus.destID }; },
            [](const Kind::Rack& rack) -> Panel { return Rack { rack.destID }; },
            [](const Kind::Plugin& plugin) -> Panel {
                return Plugin { plugin.destID, plugin.slotID };
            },
            [&graph](const Kind::Output& output) -> Panel {
                return Output { output.uid, graph.clockUID.has_value() && *graph.clockUID == output.uid };
            },
            [](const Kind::Clock&) -> Panel { return Clock {}; },
            [](const Kind::Meter&) -> Panel { return Meter {}; },
            [](const Kind::Recorder&) -> Panel { return Recorder {}; },
        },
        node->kind.value);
    return { Look { node->id, node->glyph }, panel };
}

bool TivaneCanvasPanelChoice::samePanels(const TivaneCanvasPanelChoice& other) const
{
    const auto nodeID = [](const TivaneCanvasPanelChoice& choice) {
        return choice.look ? std::optional<QString>(choice.look->nodeID) : std::nullopt;
    };
    return nodeID(*this) == nodeID(other) && panel.index() == other.panel.index();
}

} // namespace olbrix
