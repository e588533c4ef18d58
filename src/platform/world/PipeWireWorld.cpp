#include "platform/au/ComponentManager.h"
#include "platform/hal/pipewire/PipeWireServer.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/pipewire/PipeWireMidi.h"
#include "platform/world/InstalledPlugins.h"
#include "platform/world/OpenWorld.h"

namespace platform {

// The desktop's PipeWire daemon as the audio server and the MIDI service, the built-in effects and
// the installed LV2 plug-ins.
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
    midi::pipewire::PipeWireMidi::Options midiOptions;
    midiOptions.appName = options.ownName;
    midiOptions.appID = options.ownBundleID;
    midiOptions.connectTimeout = options.connectTimeout;
    // The daemon just answered the server; should it not answer again, MIDI stays in-process.
    if (auto pipewireMidi = midi::pipewire::PipeWireMidi::connect(midiOptions, nullptr))
        midi::installBackend(std::move(pipewireMidi));
    auto& effects = au::ComponentManager::shared();
    auto removePlugins = addInstalledPlugins(effects, options);
    return std::make_unique<World>(
        server, effects, midi::installedBackend(),
        [removePlugins] {
            removePlugins();
            midi::installBackend(nullptr);
            hal::installServer(nullptr);
        },
        "Audio server: PipeWire");
}

} // namespace platform
