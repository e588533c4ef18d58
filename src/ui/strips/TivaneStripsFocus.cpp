#include "ui/strips/TivaneStripsFocus.h"

#include "app/chain/MasterChainController.h"

namespace olbrix {

namespace {

TivaneStripsID firstSourceOfKind(
    const MixChannel::Kind& kind, const std::vector<MixChannel>& channels, const TivaneStripsID& current)
{
    for (const auto& channel : channels)
        if (channel.kind == kind)
            return TivaneStripsID::source(channel.id);
    return current;
}

} // namespace

TivaneStripsID syncFocus(const ChannelSelection& selection, const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& devices,
    const TivaneStripsID& current)
{
    if (const auto* app = std::get_if<ChannelSelection::App>(&selection.value))
        return firstSourceOfKind(MixChannel::App { app->processObjectID }, channels, current);
    if (const auto* input = std::get_if<ChannelSelection::Input>(&selection.value))
        return firstSourceOfKind(MixChannel::InputDevice { input->deviceID }, channels, current);
    if (const auto* output = std::get_if<ChannelSelection::Output>(&selection.value)) {
        for (const auto& device : devices) {
            if (device.id != output->deviceID)
                continue;
            for (const auto& destination : destinations)
                if (destination.outputUIDs.contains(device.uid))
                    return TivaneStripsID::destination(destination.id);
            return current;
        }
        return current;
    }
    return TivaneStripsID::destination(MasterChainController::mainID);
}

} // namespace olbrix
