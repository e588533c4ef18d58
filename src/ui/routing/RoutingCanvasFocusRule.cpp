/*
 * Translates a sidebar selection into a diagram focus by matching it against the mix's channels or
 * the devices, with a fixed order of fallbacks that ends at the main mix.
 */
#include "ui/routing/RoutingCanvasFocusRule.h"

#include "app/chain/MixDestination.h"

namespace olbrix {

std::optional<RoutingCanvasFocus> routingCanvasSourceFocus(
    const SourceKind& kind, const std::vector<MixChannel>& channels)
{
    for (const auto& channel : channels)
        if (channel.kind == kind)
            return RoutingCanvasFocus::source(channel.id);
    return std::nullopt;
}

RoutingCanvasFocus routingCanvasSyncFocus(const ChannelSelection& selection,
    const std::vector<MixChannel>& channels, const QList<AudioDeviceInfo>& devices)
{
    auto main = RoutingCanvasFocus::mix(MixDestination::mainID);
    if (const auto* output = selection.output()) {
        for (const auto& device : devices)
            if (device.id == output->deviceID)
                return RoutingCanvasFocus::device(device.uid);
        return main;
    }
    // A selection without an output must hold a source: it is dereferenced unchecked.
    const SourceKind& kind = *selection.source();
    // Tried before the pending kinds, so an app or input already in the mix focuses its channel
    // instead.
    if (const auto found = routingCanvasSourceFocus(kind, channels))
        return *found;
    if (const auto* app = std::get_if<AppSource>(&kind))
        return RoutingCanvasFocus::pendingApp(app->processObjectID);
    if (const auto* input = std::get_if<InputDeviceSource>(&kind))
        return RoutingCanvasFocus::pendingInput(input->deviceID);
    return main;
}

} // namespace olbrix
