#pragma once

#include "platform/hal/pipewire/Graph.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

struct pw_core;
struct pw_registry;
struct pw_loop;
struct spa_source;

namespace hal::pipewire {

/// Mirrors one connection's graph: the registry's nodes, ports, links, clients and devices, the
/// nodes' state and reported latency, and the "default" and "settings" metadata. Lives on the
/// PipeWire loop thread: every method (and the destructor) runs there or with the loop locked.
class GraphWatcher {
public:
    /// Called on the loop thread once after a burst of events changed the graph.
    using ChangedHandler = std::function<void(const Graph& graph)>;

    GraphWatcher(pw_core* core, pw_loop* loop, ChangedHandler changed);
    ~GraphWatcher();
    GraphWatcher(const GraphWatcher&) = delete;
    GraphWatcher& operator=(const GraphWatcher&) = delete;

    const Graph& graph() const { return m_graph; }
    /// Writes a key of the "default" metadata; false when the session manager has not made it.
    bool setDefault(const std::string& key, const std::string& value);
    /// Writes (or, with no value, removes) a key of one node in the "default" metadata; false when
    /// the session manager has not made it.
    bool setNodeMetadata(std::uint32_t node, const std::string& key, const char* value);
    /// Asks the daemon to destroy a global object (e.g. a node left behind by an earlier run).
    void destroyGlobal(std::uint32_t id);

    struct Bound;

private:
    friend struct WatcherEvents;
    void bind(std::uint32_t id, const char* type, std::uint32_t version, const Properties& props);
    void forget(std::uint32_t id);
    void changed();
    void settingsChanged(const std::string& key, const char* value);

    pw_core* m_core = nullptr;
    pw_loop* m_loop = nullptr;
    pw_registry* m_registry = nullptr;
    ChangedHandler m_onChanged;
    spa_source* m_flush = nullptr;
    Graph m_graph;
    std::map<std::uint32_t, std::unique_ptr<Bound>> m_bound;
    Bound* m_defaultMetadata = nullptr;
    std::map<std::string, std::uint32_t> m_settings;
    struct RegistryHook;
    std::unique_ptr<RegistryHook> m_registryHook;
};

} // namespace hal::pipewire
