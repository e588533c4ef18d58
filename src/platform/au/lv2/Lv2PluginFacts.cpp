/*
 * Counts ports by scanning the list on each call; with two main inputs and one side-chain,
 * count(audio, true) gives 3 and mainAudioInputs() gives 2.
 */
#include "platform/au/lv2/Lv2PluginFacts.h"

#include <algorithm>

namespace au::lv2 {

std::uint32_t PluginFacts::count(PortKind kind, bool isInput) const
{
    return std::uint32_t(std::count_if(ports.begin(), ports.end(),
        [kind, isInput](const PortFacts& port) { return port.kind == kind && port.isInput == isInput; }));
}

std::uint32_t PluginFacts::mainAudioInputs() const
{
    return std::uint32_t(std::count_if(ports.begin(), ports.end(), [](const PortFacts& port) {
        return port.kind == PortKind::audio && port.isInput && !port.isSideChain;
    }));
}

} // namespace au::lv2
