#pragma once

#include <chrono>
#include <string>

namespace platform {

// The worlds a launch can run on. A new world adds its kind here and its case to `openWorld`.
enum class WorldKind {
    // The desktop's PipeWire when a daemon answers within the connect time-out, else the emulated
    // world.
    automatic,
    // The in-process emulated audio server with its default world, the built-in effects beside
    // the machine's installed LV2 plug-ins, and the in-process MIDI service, on the wall clock.
    emulated,
    // The desktop's PipeWire daemon as the audio server and the MIDI service, with the built-in
    // effects beside the installed LV2 plug-ins; no world at all without a daemon.
    pipewire,
};

// What `openWorld` opens.
struct WorldOptions {
    WorldKind kind = WorldKind::automatic;
    // This very process as the audio server lists it, so that a system-mix tap can leave it out.
    std::string ownBundleID;
    std::string ownName = "this process";
    // How long a PipeWire daemon may take to answer before there is none.
    std::chrono::milliseconds connectTimeout { 500 };
    // The log subsystem of what the world logs itself (plug-ins left out, plug-in messages).
    std::string logSubsystem = "platform";
};

} // namespace platform
