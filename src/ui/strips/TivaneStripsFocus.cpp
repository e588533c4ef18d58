/*
 * Resolves the sidebar's selection to a strip by trying application, then input device, then
 * output device, and falling back to the main destination when the selection is none of these.
 */
#include "ui/strips/TivaneStripsFocus.h"

#include "app/chain/MixDestination.h"

namespace olbrix {

namespace {

TivaneStripsID firstSourceOfKind(
    const SourceKind& kind, const std::vector<MixChannel>& channels, const TivaneStripsID& current)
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
    // The selected app is rebuilt as a source kind from its process object id so that it can be
    // compared with `channel.kind`.
    if (const auto* app = selection.sourceAs<AppSource>())
        return firstSourceOfKind(AppSource { app->processObjectID }, channels, current);
    if (const auto* input = selection.sourceAs<InputDeviceSource>())
        return firstSourceOfKind(InputDeviceSource { input->deviceID }, channels, current);
    if (const auto* output = selection.output()) {
        // The selection holds a device id while destinations hold device uids, so the device list
        // translates one to the other.
        for (const auto& device : devices) {
            if (device.id != output->deviceID)
                continue;
            for (const auto& destination : destinations)
                if (destination.outputUIDs.contains(device.uid))
                    return TivaneStripsID::destination(destination.id);
            // The first device with the id settles the search: if no destination plays to it, the
            // focus stays put.
            return current;
        }
        // The selected device is not in the list.
        return current;
    }
    return TivaneStripsID::destination(MixDestination::mainID);
}

} // namespace olbrix
