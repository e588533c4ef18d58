// An LV2 plug-in's own state as a shared preset may carry it (lilv's Turtle text), applied to one
// of the installed plug-ins the tests load, then one render: the state is restored or refused
// whole (au::Error), and nothing reaches lilv that takes the process down. The first byte picks
// the plug-in; the rest is the text.
#include "platform/au/Component.h"
#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2Source.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kFrames = 256;

// Debian's x42-plugins (two with a state interface of their own) and swh-lv2 (none).
constexpr const char* kPlugins[] = {
    "http://gareus.org/oss/lv2/fil4#mono",
    "http://gareus.org/oss/lv2/fil4#stereo",
    "http://gareus.org/oss/lv2/dpl#stereo",
    "http://plugin.org.uk/swh-plugins/amp",
};

std::shared_ptr<au::AudioUnit> make(const std::vector<au::Component>& installed, const char* uri)
{
    const auto wanted = au::lv2::componentDescription(uri);
    for (const auto& component : installed) {
        if (component.description != wanted)
            continue;
        std::shared_ptr<au::AudioUnit> unit;
        component.instantiator(
            [&unit](std::shared_ptr<au::AudioUnit> made, std::optional<au::Error>) { unit = made; });
        if (unit) {
            unit->setRenderFormat(48000, 2);
            unit->setMaximumFramesToRender(kFrames);
            unit->allocateRenderResources();
        }
        return unit;
    }
    return nullptr;
}

// A unit and the state it holds now.
struct Tried {
    std::shared_ptr<au::AudioUnit> unit;
    au::PropertyDictionary state;
};

// Made once (a scan reads every bundle, and a plug-in's first instance is slow to make) and never
// freed: a plug-in that leaks as its instance goes is none of ours to report.
std::vector<Tried>& units()
{
    static auto* made = [] {
        const auto installed
            = au::lv2::Source({ std::nullopt, oslog::Logger("org.olbrix.olbrix", "lv2") }).scan();
        auto* found = new std::vector<Tried>;
        for (const char* uri : kPlugins) {
            if (auto unit = make(installed, uri))
                found->push_back({ unit, *unit->fullState() });
        }
        return found;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& all = units();
    if (all.empty() || size < 1)
        return 0; // no test plug-ins installed (scripts/setup.sh installs them)
    Tried& tried = all[data[0] % all.size()];
    au::AudioUnit& unit = *tried.unit;
    auto state = tried.state;
    state.insert_or_assign(
        "properties", au::PropertyValue(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    bool refused = false;
    try {
        unit.setFullState(state);
    } catch (const au::Error& error) {
        if (error.code() != au::kErrorStateNotApplied || error.description().empty())
            std::abort();
        refused = true;
    }
    const auto now = unit.fullState();
    if (!now || (refused && *now != tried.state))
        std::abort(); // refused, yet changed
    tried.state = *now;

    std::vector<float> left(kFrames), right(kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        left[i] = 0.8f * std::sin(0.05f * float(i));
        right[i] = 0.3f * std::sin(0.21f * float(i));
    }
    float* channels[] = { left.data(), right.data() };
    unit.process(channels, kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            std::abort();
    }
    return 0;
}
