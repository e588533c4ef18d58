#pragma once

#include "platform/world/World.h"
#include "platform/world/WorldOptions.h"

#include <memory>

namespace platform {

// Opens the world `options` names: makes its audio server and installs it, and readies its
// effects and MIDI service. Main thread, once at start-up; the world stays open until destroyed.
std::unique_ptr<World> openWorld(const WorldOptions& options);

// One opener per world kind, each in a file of its own.
std::unique_ptr<World> openEmulatedWorld(const WorldOptions& options);

} // namespace platform
