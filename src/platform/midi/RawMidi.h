#pragma once

#include "platform/midi/EventList.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace midi {

// Reads a MIDI 1.0 byte stream, as the wire and PipeWire's control sequences carry it, one byte at
// a time and gives each complete channel-voice message as a Universal MIDI Packet word (message
// type 2, group 0). Running status is followed; real-time bytes may stand anywhere, even inside a
// message, and change nothing; system exclusive and system common messages are stepped over; data
// bytes without a status are dropped. State carries from one call to the next, so a message may be
// split across events. No allocation: safe on any thread that owns the parser.
class RawMidiParser {
public:
    std::optional<std::uint32_t> push(std::uint8_t byte);

private:
    void takeStatus(std::uint8_t status);

    std::uint8_t m_runningStatus = 0; // a channel status, or 0: data bytes are dropped
    std::uint8_t m_data[2] = { 0, 0 };
    std::uint8_t m_count = 0; // data bytes taken of the current message
    std::uint8_t m_skip = 0; // data bytes of a system common message still to step over
    bool m_inSysEx = false;
};

// One event of a raw MIDI stream: its time stamp and its bytes.
struct RawMidiEvent {
    std::uint64_t timeStamp = 0;
    std::span<const std::uint8_t> bytes;
};

// Adds the packets of one event, read through `parser`, to `list`: one packet when it completed at
// least one message (more when it completed more than a packet holds), stamped with the event's
// time; none when nothing completed.
void appendRaw(EventListBuilder& list, RawMidiParser& parser, const RawMidiEvent& event);

// The MIDI 1.0 event list of `events`, read in order through `parser`.
EventListBuilder eventListFromRaw(RawMidiParser& parser, std::span<const RawMidiEvent> events);

// Raw MIDI of several sources arriving interleaved: each source (by index) has a parser of its own,
// so a message one source leaves unfinished, or its running status, is never completed by another's
// bytes. No allocation but the list's own. Not thread-safe: one owner.
class RawMidiSources {
public:
    static constexpr std::uint32_t kMaxSources = 128;

    // Adds the packets of `event` from `source` to `list`; an event of a source out of range is
    // dropped.
    void read(EventListBuilder& list, std::uint32_t source, const RawMidiEvent& event);
    // Forgets what `source` left unfinished (its port now carries another source).
    void reset(std::uint32_t source);
    // Forgets what every source left unfinished (events were lost in between).
    void resetAll();

private:
    std::array<RawMidiParser, kMaxSources> m_parsers {};
};

} // namespace midi
