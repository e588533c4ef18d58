#include "platform/au/ComponentManager.h"
#include "platform/hal/DefaultWorld.h"
#include "platform/hal/EmulatedServer.h"
#include "platform/midi/MidiBackend.h"
#include "platform/world/InstalledPlugins.h"
#include "platform/world/OpenWorld.h"

namespace platform {

// The emulated server's default world in real time, the built-in effects and the installed LV2
// plug-ins, and the in-process MIDI service.
std::unique_ptr<World> openEmulatedWorld(const WorldOptions& options, std::string description)
{
    hal::EmulatedServer::Options serverOptions;
    serverOptions.clock = hal::EmulatedServer::Clock::realTime;
    serverOptions.ownBundleID = options.ownBundleID;
    serverOptions.ownName = options.ownName;
    // The monitors are the tests' ears: nothing in the application listens back to what a device
    // played, so none keeps seconds of it.
    serverOptions.monitorSeconds = 0;
    auto server = std::make_shared<hal::EmulatedServer>(serverOptions);
    hal::buildDefaultWorld(*server);
    hal::installServer(server);
    auto& effects = au::ComponentManager::shared();
    auto removePlugins = addInstalledPlugins(effects, options);
    return std::make_unique<World>(
        server, effects, midi::installedBackend(),
        [removePlugins] {
            removePlugins();
            hal::installServer(nullptr);
        },
        std::move(description));
}

} // namespace platform
