#pragma once

#include "platform/midi/RawMidi.h"
#include "platform/midi/pipewire/MidiEventRing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct spa_buffer;
struct spa_io_position;

namespace midi::pipewire {

// What arrives at a node's MIDI input ports, from bytes to event lists: the buffers programs link
// to a port are read on PipeWire's real-time thread, which only copies each MIDI control of their
// control sequence into a ring, marked with the port's slot; the loop thread then reads the ring,
// each slot as a raw MIDI 1.0 stream of its own (one source's half message never completes
// another's), into MIDI 1.0 event lists. A buffer's sequence is trusted for nothing (another program writes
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
    bool read(const spa_buffer* buffer, const spa_io_position* position, std::uint32_t slot = 0) noexcept;

    // Loop thread: every event read since the last call, delivered as event lists (a new list,
    // and a fresh parser, after events the ring had no room for).
    void drain(const Deliver& deliver);
    // Loop thread: forgets what `slot` left unfinished (its port now carries another source).
    void reset(std::uint32_t slot);

private:
    MidiEventRing m_ring;
    RawMidiSources m_parsers;
};

} // namespace midi::pipewire
