/*
 * Picks the opener for the requested kind of world; only the automatic kind falls back, from
 * PipeWire to the emulated world.
 */
#include "platform/world/OpenWorld.h"

#include "platform/oslog/Logger.h"

namespace platform {

namespace {

const char* const kEmulated = "Audio server: emulated";
const char* const kEmulatedWithoutPipeWire = "Audio server: emulated (no PipeWire)";

} // namespace

std::unique_ptr<World> openWorld(const WorldOptions& options, std::string* error)
{
    switch (options.kind) {
    case WorldKind::automatic: {
        // The reason ends up in the log line; `error` is left untouched here.
        std::string why;
        if (auto world = openPipeWireWorld(options, &why))
            return world;
        oslog::Logger("platform", "world").info("no PipeWire (" + why + "): the emulated world");
        return openEmulatedWorld(options, kEmulatedWithoutPipeWire);
    }
    case WorldKind::emulated:
        return openEmulatedWorld(options, kEmulated);
    case WorldKind::pipewire:
        return openPipeWireWorld(options, error);
    }
    // Reached only by a kind without a case above.
    return nullptr;
}

} // namespace platform
