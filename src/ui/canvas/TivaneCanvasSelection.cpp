#include "ui/canvas/TivaneCanvasSelection.h"

#include "app/chain/MasterChainController.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"

namespace olbrix::TivaneCanvasSelection {

namespace {

std::optional<QString> sourceNode(const std::vector<MixChannel>& channels, const MixChannel::Kind& kind)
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
    if (const auto* app = std::get_if<ChannelSelection::App>(&selection.value))
        return sourceNode(channels, MixChannel::App { app->processObjectID });
    if (const auto* input = std::get_if<ChannelSelection::Input>(&selection.value))
        return sourceNode(channels, MixChannel::InputDevice { input->deviceID });
    if (const auto* output = std::get_if<ChannelSelection::Output>(&selection.value)) {
        for (const auto& device : devices) {
            if (device.id != output->deviceID)
                continue;
            const QString id = QStringLiteral("out.") + device.uid;
            return graph.node(id) ? std::optional<QString>(id) : std::nullopt;
        }
        return std::nullopt;
    }
    return QStringLiteral("bus.") + MasterChainController::mainID;
}

CaptureController::Source recordSource(const ChannelSelection& selection)
{
    if (const auto* app = std::get_if<ChannelSelection::App>(&selection.value))
        return CaptureController::App { app->processObjectID };
    if (const auto* input = std::get_if<ChannelSelection::Input>(&selection.value))
        return CaptureController::InputDevice { input->deviceID };
    return CaptureController::SystemMix {};
}

QString focusDestID(const TivaneCanvasGraph& graph, const std::optional<QString>& selectedID)
{
    if (const TivaneCanvasNode* node = graph.node(selectedID))
        if (const auto destination = node->kind.destinationID())
            return *destination;
    return MasterChainController::mainID;
}

} // namespace olbrix::TivaneCanvasSelection
