/*
 * Translates the sidebar's selection into a node of the canvas graph, and the selected node back
 * into a destination, keeping no state of its own. Node IDs are a prefix and a key: "src." with
 * the channel's ID, "out." with the device's UID, "bus." with the destination's ID. The graph has
 * to name its nodes the same way for a lookup to succeed.
 */
#include "ui/canvas/TivaneCanvasSelection.h"

#include "app/chain/MixDestination.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"

namespace olbrix::TivaneCanvasSelection {

namespace {

// Takes the first channel whose kind equals the selected one; an application or input that is not
// in the mix gives none.
std::optional<QString> sourceNode(const std::vector<MixChannel>& channels, const SourceKind& kind)
{
    for (const auto& channel : channels)
        if (channel.kind == kind)
            return QStringLiteral("src.") + channel.id;
    return std::nullopt;
}

} // namespace

std::optional<QString> nodeID(const ChannelSelection& selection, const TivaneCanvasGraph& graph,
    const std::vector<MixChannel>& channels, const QList<AudioDeviceInfo>& devices)
{
    if (selection.sourceAs<AppSource>() || selection.sourceAs<InputDeviceSource>())
        return sourceNode(channels, *selection.source());
    if (const auto* output = selection.output()) {
        for (const auto& device : devices) {
            if (device.id != output->deviceID)
                continue;
            // The selection knows the device by its ID while the node is named by its UID, so the
            // device list translates between them. A device that has left the list gives none, as
            // does one without a node in the graph.
            const QString id = QStringLiteral("out.") + device.uid;
            return graph.node(id) ? std::optional<QString>(id) : std::nullopt;
        }
        return std::nullopt;
    }
    // Reached when the selection is no application, input or output. The ID is returned without
    // looking it up in the graph.
    return QStringLiteral("bus.") + MixDestination::mainID;
}

SourceKind recordSource(const ChannelSelection& selection)
{
    if (const SourceKind* source = selection.source())
        return *source;
    return SystemMixSource {};
}

QString focusDestID(const TivaneCanvasGraph& graph, const std::optional<QString>& selectedID)
{
    // With nothing selected, an ID the graph no longer has, or a node without a destination, this
    // falls through to Main.
    if (const TivaneCanvasNode* node = graph.node(selectedID))
        if (const auto destination = node->kind.destinationID())
            return *destination;
    return MixDestination::mainID;
}

} // namespace olbrix::TivaneCanvasSelection
