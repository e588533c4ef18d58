#pragma once

#include "platform/midi/pipewire/MidiInputReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct pw_core;
struct pw_filter;
struct pw_loop;
struct spa_source;
struct spa_io_position;

namespace midi::pipewire {

// One PipeWire node with one MIDI input port ("8 bit raw midi"), which any program may link to.
// What arrives becomes MIDI 1.0 event lists (MidiInputReader). The port is read on PipeWire's
// real-time thread, which only copies the bytes into a ring and wakes the loop; everything else
// (every method, the destructor and `deliver`) runs on the PipeWire loop or with it locked.
class MidiInputNode {
public:
    // One event list with at least one packet.
    using Deliver = std::function<void(std::vector<std::byte> eventList)>;

    // None, with PipeWire's negative errno in `result`, when the node cannot be made.
    static std::unique_ptr<MidiInputNode> create(
        pw_core* core, const std::string& name, Deliver deliver, int* result);
    ~MidiInputNode();
    MidiInputNode(const MidiInputNode&) = delete;
    MidiInputNode& operator=(const MidiInputNode&) = delete;

    // The node's global id; none (SPA_ID_INVALID) until the daemon has it.
    std::uint32_t nodeID() const;

    struct Events;

private:
    MidiInputNode(Deliver deliver);
    // Real-time thread.
    void process(const spa_io_position* position);
    // Loop thread.
    void drain();

    Deliver m_deliver;
    pw_filter* m_filter = nullptr;
    void* m_port = nullptr;
    struct Hook;
    std::unique_ptr<Hook> m_hook;
    MidiInputReader m_reader;
    pw_loop* m_loop = nullptr;
    spa_source* m_wake = nullptr;
};

} // namespace midi::pipewire
