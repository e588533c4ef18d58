#pragma once

#include "platform/hal/pipewire/PipeWireServer.h"

#include <memory>
#include <string>

namespace olbrix::test {

/// Our PipeWire server, connected to the test executable's private daemon (see PrivatePipeWire) and
/// installed as the audio server for as long as this object lives. Its sinks "sinkA" ("Sink A") and
/// "sinkB" ("Sink B") are stereo, its source "micA" ("Mic A") mono. Main thread.
class PipeWireWorld {
public:
    static constexpr const char* kOwnBundleID = "org.olbrix.test";
    /// The name its streams' nodes have.
    static constexpr const char* kOwnName = "OLBRIX test";

    PipeWireWorld();
    ~PipeWireWorld();
    PipeWireWorld(const PipeWireWorld&) = delete;
    PipeWireWorld& operator=(const PipeWireWorld&) = delete;

    /// Null when no connection was made (the reason in `error`).
    hal::PipeWireServer* server() const { return m_server.get(); }
    const std::string& error() const { return m_error; }
    /// The device with that uid (node name), 0 when there is none.
    static hal::ObjectID device(const std::string& uid);
    /// Waits (pumping the main queue) until the device with that uid exists, or is gone.
    static bool waitForDevice(const std::string& uid, bool present = true, int timeoutMs = 3000);

private:
    std::shared_ptr<hal::PipeWireServer> m_server;
    std::string m_error;
};

} // namespace olbrix::test
