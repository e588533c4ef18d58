#include "platform/au/ComponentManager.h"
#include "platform/hal/pipewire/PipeWireServer.h"
#include "platform/midi/MidiService.h"
#include "platform/world/InstalledPlugins.h"
#include "platform/world/OpenWorld.h"

namespace platform {

// The desktop's PipeWire daemon as the audio server, the built-in effects and the installed LV2
// plug-ins; the in-process MIDI service until PipeWire's MIDI is reached.
std::unique_ptr<World> openPipeWireWorld(const WorldOptions& options, std::string* error)
{
    hal::PipeWireServer::Options serverOptions;
    serverOptions.ownBundleID = options.ownBundleID;
    serverOptions.ownName = options.ownName;
    serverOptions.connectTimeout = options.connectTimeout;
    auto server = hal::PipeWireServer::connect(serverOptions, error);
    if (!server)
        return nullptr;
    hal::installServer(server);
    auto& effects = au::ComponentManager::shared();
    auto removePlugins = addInstalledPlugins(effects, options);
    return std::make_unique<World>(
        server, effects, midi::detail::MidiService::shared(),
        [removePlugins] {
            removePlugins();
            hal::installServer(nullptr);
        },
        "Audio server: PipeWire");
}

} // namespace platform
