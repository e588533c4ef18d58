#include "platform/au/lv2/Lv2Usability.h"

#include <array>

namespace au::lv2 {

namespace {

constexpr std::array<std::string_view, 11> kProvided {
    "http://lv2plug.in/ns/ext/urid#map",
    "http://lv2plug.in/ns/ext/urid#unmap",
    "http://lv2plug.in/ns/ext/options#options",
    "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength",
    "http://lv2plug.in/ns/ext/state#mapPath",
    "http://lv2plug.in/ns/ext/state#freePath",
    "http://lv2plug.in/ns/ext/log#log",
    "http://lv2plug.in/ns/ext/worker#schedule",
    // Promises the plug-in makes, which any host meets: it runs in real time, it is run live, and
    // it never gets the same buffer for an input and an output.
    "http://lv2plug.in/ns/lv2core#hardRTCapable",
    "http://lv2plug.in/ns/lv2core#isLive",
    "http://lv2plug.in/ns/lv2core#inPlaceBroken",
};

std::string countText(std::uint32_t count, const char* what)
{
    return "has " + std::to_string(count) + " " + what + (count == 1 ? "" : "s") + " (1 or 2 needed)";
}

} // namespace

bool isProvidedFeature(std::string_view uri)
{
    for (const auto provided : kProvided) {
        if (provided == uri)
            return true;
    }
    return false;
}

std::optional<std::string> refusal(const PluginFacts& facts)
{
    // Side-chain inputs are fed silence and do not count.
    const auto inputs = facts.mainAudioInputs();
    const auto outputs = facts.count(PortKind::audio, false);
    if (inputs < 1 || inputs > 2)
        return countText(
            inputs, inputs == facts.count(PortKind::audio, true) ? "audio input" : "main audio input");
    if (outputs < 1 || outputs > 2)
        return countText(outputs, "audio output");
    for (const auto& feature : facts.requiredFeatures) {
        if (!isProvidedFeature(feature))
            return "requires " + feature + ", which OLBRIX does not provide";
    }
    for (const auto& port : facts.ports) {
        if (port.kind == PortKind::other && !port.isOptional)
            return "port \"" + port.symbol + "\" is of a type OLBRIX cannot connect";
    }
    if (!facts.libraryExists)
        return "its binary " + (facts.libraryPath.empty() ? std::string("(none named)") : facts.libraryPath)
            + " is missing";
    return std::nullopt;
}

} // namespace au::lv2
