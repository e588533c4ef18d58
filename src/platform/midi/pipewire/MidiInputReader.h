#pragma once

#include "platform/midi/RawMidi.h"
#include "platform/midi/pipewire/MidiEventRing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct spa_buffer;
struct spa_io_position;

namespace midi::pipewire {

// What arrives at a MIDI input port, from bytes to event lists: the buffers any program links to
// the port are read on PipeWire's real-time thread, which only copies each MIDI control of their
// control sequence into a ring; the loop thread then reads the ring as a raw MIDI 1.0 stream
// into MIDI 1.0 event lists. A buffer's sequence is trusted for nothing (another program writes
// it, and the chunk that places it): one off its alignment, or claiming more than its buffer
// holds, is not read. Thread for each method as said there.
class MidiInputReader {
public:
    // One event list with at least one packet.
    using Deliver = std::function<void(std::vector<std::byte> eventList)>;

    explicit MidiInputReader(std::size_t ringBytes);

    // Real-time thread: no allocation, no lock. The buffer's MIDI controls into the ring, stamped
    // with their host time within `position`'s cycle (now, without one); false when none was
    // written (none there, or the ring full).
    bool read(const spa_buffer* buffer, const spa_io_position* position) noexcept;

    // Loop thread: every event read since the last call, delivered as event lists (a new list,
    // and a fresh parser, after events the ring had no room for).
    void drain(const Deliver& deliver);

private:
    void deliverEvents(const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& taken,
        const Deliver& deliver);

    MidiEventRing m_ring;
    RawMidiParser m_parser;
};

} // namespace midi::pipewire
