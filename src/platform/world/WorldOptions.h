#pragma once

#include <string>

namespace platform {

// The worlds a launch can run on. A new world adds its kind here and its case to `openWorld`.
enum class WorldKind {
    // The in-process emulated audio server with its default world, the built-in effects and the
    // in-process MIDI service, on the wall clock.
    emulated,
};

// What `openWorld` opens.
struct WorldOptions {
    WorldKind kind = WorldKind::emulated;
    // This very process as the audio server lists it, so that a system-mix tap can leave it out.
    std::string ownBundleID;
    std::string ownName = "this process";
};

} // namespace platform
