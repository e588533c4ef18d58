#pragma once

#include "core/AudioUnitDescriptor.h"

#include <vector>

namespace au {
class ComponentManager;
}

namespace olbrix {

// Lists the installed effect plug-ins as descriptors. Stateless.
class AudioUnitCatalog final {
public:
    AudioUnitCatalog() = delete;

    // Reads the installed plug-ins afresh (the manager's rescan), then lists effects first, then
    // music effects, each in the component manager's order; an identity (format and id) met a
    // second time is skipped. Unsorted. Any thread; may take long, so never on the main thread.
    static std::vector<AudioUnitDescriptor> installedEffects();
    static std::vector<AudioUnitDescriptor> installedEffects(au::ComponentManager& manager);
};

} // namespace olbrix
