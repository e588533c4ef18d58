#pragma once

#include "platform/midi/RawMidi.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pw_core;
struct pw_filter;
struct spa_io_position;

namespace midi::pipewire {

// One PipeWire node with one MIDI input port ("8 bit raw midi"), which any program may link to.
// What arrives becomes MIDI 1.0 event lists. Lives on the PipeWire loop: every method, the
// destructor and `deliver` run there or with the loop locked.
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
    void process(const spa_io_position* position);

    Deliver m_deliver;
    pw_filter* m_filter = nullptr;
    void* m_port = nullptr;
    struct Hook;
    std::unique_ptr<Hook> m_hook;
    RawMidiParser m_parser;
    std::vector<RawMidiEvent> m_events;
};

} // namespace midi::pipewire
