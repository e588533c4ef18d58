/*
 * Turns a raw MIDI event list into bus events. decode() walks the packets by their declared
 * lengths and parse() steps through the words of one packet; both limit reads to the bytes
 * present, so a cut-off list still yields the events before the cut.
 */
#include "app/midi/MidiEventListDecoder.h"

#include "core/BusMIDI.h"
#include "platform/midi/EventList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace olbrix::MidiEventListDecoder {

namespace {

// Copies the bytes because the offset may not be aligned for a direct read. The caller makes sure
// four bytes remain.
std::uint32_t readU32(std::span<const std::byte> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

void parse(std::span<const std::byte> packetWords, std::vector<BusEvent>& events)
{
    const std::size_t count = std::min(packetWords.size() / 4, midi::kMaxPacketWords);
    std::size_t index = 0;
    while (index < count) {
        const std::uint32_t word = readU32(packetWords, index * 4);
        if (auto event = BusMIDI::event(word, MasterBank::studio))
            events.push_back(*event);
        // The top four bits are the message type, which fixes its length. Skipping the whole
        // message keeps the later words of a longer one from being read as new messages.
        index += static_cast<std::size_t>(BusMIDI::wordCount(word >> 28));
    }
}

std::vector<BusEvent> decode(std::span<const std::byte> eventList)
{
    std::vector<BusEvent> events;
    if (eventList.size() < midi::kEventListHeaderBytes)
        return events;
    const std::uint32_t packetCount = readU32(eventList, 4);
    std::size_t offset = midi::kEventListHeaderBytes;
    for (std::uint32_t packet = 0; packet < packetCount; ++packet) {
        if (eventList.size() - offset < midi::kEventPacketHeaderBytes)
            break;
        // The word count follows the packet's eight-byte time stamp.
        const std::size_t declaredWords = readU32(eventList, offset + 8);
        offset += midi::kEventPacketHeaderBytes;
        const std::size_t available = (eventList.size() - offset) / 4;
        parse(eventList.subspan(offset, std::min(declaredWords, available) * 4), events);
        // With 5 words declared and 2 present, those 2 are parsed and the walk ends, since no next
        // packet can be located.
        if (declaredWords > available)
            break;
        offset += declaredWords * 4;
    }
    return events;
}

} // namespace olbrix::MidiEventListDecoder
