#pragma once

#include "core/AudioUnitDescriptor.h"
#include "core/EffectCatalogue.h"

#include <vector>

namespace au {
class ComponentManager;
}

namespace olbrix {

// Lists the installed effect plug-ins as descriptors; keeps the last list made. Any thread.
class AudioUnitCatalog final {
public:
    AudioUnitCatalog() = delete;

    // Asks for the installed plug-ins as they are now (the manager's rescan: the catalogue reads
    // only what changed since), then lists effects first, then music effects, each in the
    // component manager's order; an identity (format and id) met a second time is skipped.
    // Unsorted. Any thread; may read bundles, so never on the main thread.
    static std::vector<AudioUnitDescriptor> installedEffects();
    static std::vector<AudioUnitDescriptor> installedEffects(au::ComponentManager& manager);
    // The same list as a catalogue; while nothing installed changed, the very catalogue it gave
    // last, made nothing anew.
    static SharedEffects installed();
    static SharedEffects installed(au::ComponentManager& manager);

    // At quit: the scan running stops, and later ones read nothing new. Any thread.
    static void stopScans();
};

} // namespace olbrix
