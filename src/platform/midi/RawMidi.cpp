/*
 * Turns raw MIDI 1.0 bytes into Universal MIDI Packet words and gathers these into an event list.
 * Each byte passes through a parser that keeps running status and half-read messages between
 * calls; the words it completes are packed under the time stamp of the event that completed them.
 * For interleaved streams, a parser is picked by source index first.
 */
#include "platform/midi/RawMidi.h"

#include <array>

namespace midi {

namespace {

bool isRealTime(std::uint8_t byte)
{
    return byte >= 0xF8;
}

// Data bytes of a channel message with this status.
std::uint8_t channelDataBytes(std::uint8_t status)
{
    // The high nibble is the kind and the low one the channel. Program change (0xC0) and channel
    // pressure (0xD0) carry one data byte, the others two.
    const auto kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Data bytes of a system common message with this status (undefined ones carry none).
std::uint8_t commonDataBytes(std::uint8_t status)
{
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

} // namespace

// Drops any unfinished message, so 90 3C 80 leaves nothing of the first note. A system status also
// clears running status, and data bytes after it are ignored until a new channel status. 0xF7
// needs no case of its own: it ends the system exclusive state like any other status here.
void RawMidiParser::takeStatus(std::uint8_t status)
{
    m_count = 0;
    m_skip = 0;
    m_inSysEx = false;
    if (status < 0xF0) {
        m_runningStatus = status;
        return;
    }
    // Any system message ends running status.
    m_runningStatus = 0;
    if (status == 0xF0)
        m_inSysEx = true;
    else
        m_skip = commonDataBytes(status);
}

std::optional<std::uint32_t> RawMidiParser::push(std::uint8_t byte)
{
    // Has to come before the status test, since real-time bytes have the top bit set too and would
    // otherwise wipe the message they interrupt.
    if (isRealTime(byte))
        return std::nullopt;
    if (byte & 0x80) {
        takeStatus(byte);
        return std::nullopt;
    }
    if (m_inSysEx)
        return std::nullopt;
    if (m_skip > 0) {
        --m_skip;
        return std::nullopt;
    }
    if (m_runningStatus == 0)
        return std::nullopt;
    m_data[m_count++] = byte;
    if (m_count < channelDataBytes(m_runningStatus))
        return std::nullopt;
    // Only the count is cleared, while the status stays: 90 3C 64 3E 64 yields two note-ons. It
    // also keeps m_count within the two bytes of m_data.
    m_count = 0;
    const std::uint8_t data2 = channelDataBytes(m_runningStatus) == 2 ? m_data[1] : 0;
    // Status 0x93 splits into kind 9 and channel 3.
    return midi1ChannelVoice(0, m_runningStatus >> 4, m_runningStatus & 0x0F, m_data[0], data2);
}

void appendRaw(EventListBuilder& list, RawMidiParser& parser, const RawMidiEvent& event)
{
    std::array<std::uint32_t, kMaxPacketWords> words {};
    std::size_t count = 0;
    for (const auto byte : event.bytes) {
        const auto word = parser.push(byte);
        if (!word)
            continue;
        words[count++] = *word;
        // A full packet is added at once, which keeps the next write within the array; the rest
        // follows after the loop with the same time stamp.
        if (count == words.size()) {
            list.add(event.timeStamp, std::span<const std::uint32_t>(words.data(), count));
            count = 0;
        }
    }
    if (count > 0)
        list.add(event.timeStamp, std::span<const std::uint32_t>(words.data(), count));
}

EventListBuilder eventListFromRaw(RawMidiParser& parser, std::span<const RawMidiEvent> events)
{
    EventListBuilder list(Protocol::midi1);
    for (const auto& event : events)
        appendRaw(list, parser, event);
    return list;
}

void RawMidiSources::read(EventListBuilder& list, std::uint32_t source, const RawMidiEvent& event)
{
    if (source < kMaxSources)
        appendRaw(list, m_parsers[source], event);
}

void RawMidiSources::reset(std::uint32_t source)
{
    if (source < kMaxSources)
        m_parsers[source] = RawMidiParser();
}

void RawMidiSources::resetAll()
{
    m_parsers.fill(RawMidiParser());
}

} // namespace midi
