#pragma once

#include "platform/world/World.h"
#include "platform/world/WorldOptions.h"

#include <memory>
#include <string>

namespace platform {

// Opens the world `options` names: makes its audio server and installs it, and readies its
// effects and MIDI service. None, with the reason in `error`, when that world cannot be had (a
// PipeWire world without a daemon). Main thread, once at start-up; the world stays open until
// destroyed.
std::unique_ptr<World> openWorld(const WorldOptions& options, std::string* error = nullptr);

// One opener per world kind, each in a file of its own. `description` is the world's line for the
// user.
std::unique_ptr<World> openEmulatedWorld(const WorldOptions& options, std::string description);
std::unique_ptr<World> openPipeWireWorld(const WorldOptions& options, std::string* error);

} // namespace platform
