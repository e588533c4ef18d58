#pragma once

#include <functional>
#include <memory>
#include <string>

namespace au {
class ComponentManager;
}
namespace hal {
class Server;
}
namespace midi {
class Backend;
}

namespace platform {

// The services the application runs on, opened together by `openWorld`: the audio server
// (installed behind hal's call surface while the world is open), the registry of installed
// effects and the MIDI service (installed behind midi's call surface while the world is open). Closing the
// world (destroying it) undoes what opening it did. Nothing above src/platform names the kind of world it
// runs on. Main thread: open and close.
class World {
public:
    // `close` runs when the world closes (none: closing leaves everything as it is). `description`
    // is the one line that tells the user which audio server runs (empty: none to show).
    World(std::shared_ptr<hal::Server> server, au::ComponentManager& effects,
        std::shared_ptr<midi::Backend> midi, std::function<void()> close = {}, std::string description = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The services installed now, e.g. by a test's set-up; closing this world leaves them
    // installed.
    static std::unique_ptr<World> installed();

    const std::shared_ptr<hal::Server>& server() const { return m_server; }
    au::ComponentManager& effects() const { return m_effects; }
    midi::Backend& midi() const { return *m_midi; }
    const std::string& description() const { return m_description; }

private:
    std::shared_ptr<hal::Server> m_server;
    au::ComponentManager& m_effects;
    std::shared_ptr<midi::Backend> m_midi;
    std::function<void()> m_close;
    std::string m_description;
};

} // namespace platform
