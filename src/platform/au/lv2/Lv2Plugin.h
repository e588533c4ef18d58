#pragma once

#include "platform/au/lv2/Lv2PluginFacts.h"

#include <memory>

using LilvPlugin = struct LilvPluginImpl;

namespace au::lv2 {

class World;

// One usable installed plug-in, as a scan found it: its world (kept alive by whoever holds the
// plug-in), lilv's handle in that world, and its facts. Immutable; shared by the component that
// lists it and every unit made from it.
struct Plugin {
    std::shared_ptr<World> world;
    const LilvPlugin* plugin = nullptr;
    PluginFacts facts;
};

} // namespace au::lv2
