/*
 * Keeps the services of an open world together and runs a closing callback when the world is
 * destroyed. A world made from the services already installed gets no callback, so destroying it
 * only drops its references to them.
 */
#include "platform/world/World.h"

#include "platform/au/ComponentManager.h"
#include "platform/hal/Server.h"
#include "platform/midi/MidiBackend.h"

namespace platform {

World::World(std::shared_ptr<hal::Server> server, au::ComponentManager& effects,
    std::shared_ptr<midi::Backend> midi, std::function<void()> close, std::string description)
    : m_server(std::move(server))
    , m_effects(effects)
    , m_midi(std::move(midi))
    , m_close(std::move(close))
    , m_description(std::move(description))
{
}

World::~World()
{
    // The body runs before the members are destroyed, so the server and the MIDI backend are still
    // held while the callback uninstalls them.
    if (m_close)
        m_close();
}

std::unique_ptr<World> World::installed()
{
    return std::make_unique<World>(
        hal::installedServer(), au::ComponentManager::shared(), midi::installedBackend());
}

} // namespace platform
