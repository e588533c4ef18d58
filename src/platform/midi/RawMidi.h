#pragma once

#include "platform/midi/EventList.h"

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

// The MIDI 1.0 event list of `events`, read in order through `parser`: one packet per event that
// completed at least one message (more when it completed more than a packet holds), stamped with
// that event's time. No packet when nothing completed.
EventListBuilder eventListFromRaw(RawMidiParser& parser, std::span<const RawMidiEvent> events);

} // namespace midi
