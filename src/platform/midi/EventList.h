#pragma once

#include "platform/midi/MidiTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace midi {

// Byte layout of an event list, native byte order, no padding:
//   u32 protocol, u32 packet count, then each packet: u64 time stamp, u32 word count,
//   word count × u32 words. A packet begins directly behind the previous one.
inline constexpr std::size_t kEventListHeaderBytes = 8;
inline constexpr std::size_t kEventPacketHeaderBytes = 12;
inline constexpr std::size_t kMaxPacketWords = 64;

// Builds one event list. Not thread-safe.
class EventListBuilder {
public:
    explicit EventListBuilder(Protocol protocol = Protocol::midi1);

    // Adds one packet; at most kMaxPacketWords words are taken.
    EventListBuilder& add(std::uint64_t timeStamp, std::span<const std::uint32_t> words);
    EventListBuilder& add(std::uint64_t timeStamp, std::initializer_list<std::uint32_t> words);

    std::uint32_t packetCount() const { return m_packetCount; }
    std::vector<std::byte> bytes() const { return m_bytes; }

private:
    void appendU32(std::uint32_t value);
    void appendU64(std::uint64_t value);

    std::vector<std::byte> m_bytes;
    std::uint32_t m_packetCount = 0;
};

// The first word of a MIDI 1.0 channel-voice message in a Universal MIDI Packet.
std::uint32_t midi1ChannelVoice(std::uint8_t group, std::uint8_t status, std::uint8_t channelNibble,
    std::uint8_t data1, std::uint8_t data2);

} // namespace midi
