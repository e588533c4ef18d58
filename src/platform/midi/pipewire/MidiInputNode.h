#pragma once

#include "platform/midi/RawMidi.h"
#include "platform/midi/pipewire/MidiEventRing.h"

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
struct spa_buffer;
struct spa_io_position;

namespace midi::pipewire {

// One PipeWire node with one MIDI input port ("8 bit raw midi"), which any program may link to.
// What arrives becomes MIDI 1.0 event lists. The port is read on PipeWire's real-time thread, which
// only copies the bytes into a ring and wakes the loop; everything else (every method, the
// destructor and `deliver`) runs on the PipeWire loop or with it locked.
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
    // The buffer's MIDI controls into the ring; false when one did not fit.
    bool readBuffer(const spa_buffer* data, const spa_io_position* position);
    // Loop thread.
    void drain();
    void deliverEvents(const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& taken);

    Deliver m_deliver;
    pw_filter* m_filter = nullptr;
    void* m_port = nullptr;
    struct Hook;
    std::unique_ptr<Hook> m_hook;
    MidiEventRing m_ring;
    pw_loop* m_loop = nullptr;
    spa_source* m_wake = nullptr;
    RawMidiParser m_parser;
};

} // namespace midi::pipewire
