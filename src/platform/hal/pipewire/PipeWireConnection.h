#pragma once

#include "platform/hal/pipewire/Graph.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct pw_context;
struct pw_core;
struct pw_loop;
struct pw_proxy;

namespace hal::pipewire {

class GraphWatcher;

/// This process's connection to the PipeWire daemon: a loop thread, a context, a core and the graph
/// watcher. When the daemon goes away it tells, and keeps trying to connect again until it is back.
class PipeWireConnection {
public:
    struct Handlers {
        /// Loop thread, after a burst of graph changes (also after a reconnection).
        std::function<void(const Graph& graph)> graphChanged;
        /// Loop thread, when the daemon went away, before the core goes: streams on it must be
        /// destroyed here.
        std::function<void()> lost;
    };

    /// Any thread but the loop's. Connects and waits (at most `timeout`) until the graph as it is
    /// now has been read; none, with the reason in `error`, when no daemon answers in time.
    static std::unique_ptr<PipeWireConnection> open(std::string appName, std::string appID, Handlers handlers,
        std::chrono::milliseconds timeout, std::string* error);
    /// Any thread but the loop's; stops the loop thread.
    ~PipeWireConnection();
    PipeWireConnection(const PipeWireConnection&) = delete;
    PipeWireConnection& operator=(const PipeWireConnection&) = delete;

    /// Holds the loop: every call below needs it, and callbacks wait while it is held. Recursive.
    void lock();
    void unlock();

    // With the loop locked.
    bool connected() const;
    pw_core* core() const;
    pw_context* context() const;
    pw_loop* dataLoop() const;
    /// Null while disconnected.
    GraphWatcher* watcher() const;
    /// Asks the daemon for a link from one port to another, owned by this process (it goes with
    /// it); the link's proxy, null when it cannot be asked.
    pw_proxy* link(std::uint32_t outputNode, std::uint32_t outputPort, std::uint32_t inputNode,
        std::uint32_t inputPort) const;
    /// Waits (the loop locked, at most `timeout`) until the daemon has answered everything asked
    /// before; false on time-out or loss.
    bool roundTrip(std::chrono::milliseconds timeout);

    struct Impl;

private:
    explicit PipeWireConnection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

/// Holds a connection's loop for a scope.
class LoopLock {
public:
    explicit LoopLock(PipeWireConnection& connection)
        : m_connection(connection)
    {
        m_connection.lock();
    }
    ~LoopLock() { m_connection.unlock(); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    PipeWireConnection& m_connection;
};

} // namespace hal::pipewire
