#pragma once

#include "platform/hal/EmulatedServer.h"
#include "platform/hal/FakePids.h"

#include <memory>

namespace olbrix::test {

/// A virtual-time emulated audio server, installed (with its timeline as the dispatch clock) for as
/// long as this object lives, holding a small world: speakers (the default output, 48 kHz, 512-frame
/// cycles), a USB interface with stereo input (1 kHz sine) and output, a mono microphone (the default
/// input, 44.1 kHz, 300 Hz sine) and one application playing a 440 Hz sine at -12 dBFS to the default
/// output. Main thread.
class EmulatedWorld {
public:
    EmulatedWorld();
    ~EmulatedWorld();
    EmulatedWorld(const EmulatedWorld&) = delete;
    EmulatedWorld& operator=(const EmulatedWorld&) = delete;

    hal::EmulatedServer& server() { return *m_server; }
    /// Advances virtual time (cycles and dispatch timers) by `seconds`.
    void advance(double seconds) { m_server->advance(seconds); }

    hal::ObjectID speakers = 0;
    hal::ObjectID usb = 0;
    hal::ObjectID microphone = 0;
    hal::ObjectID player = 0;
    // Pids for the applications of this world and those a test adds, never this process's own.
    hal::FakePids pids { 4101 };
    std::int32_t playerPID = pids.next();

private:
    std::shared_ptr<hal::EmulatedServer> m_server;
};

} // namespace olbrix::test
