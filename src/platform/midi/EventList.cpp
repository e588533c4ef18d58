/*
 * Serialises packets into one growing byte vector. The constructor writes the header with a count
 * of zero, and each add appends a packet and then corrects that count in place, so the bytes form
 * a complete list after every call.
 */
#include "platform/midi/EventList.h"

#include <algorithm>
#include <cstring>

namespace midi {

EventListBuilder::EventListBuilder(Protocol protocol)
{
    appendU32(static_cast<std::uint32_t>(protocol));
    appendU32(0);
}

EventListBuilder& EventListBuilder::add(std::uint64_t timeStamp, std::span<const std::uint32_t> words)
{
    // Words past the limit are dropped, and the count written is the clipped one, so the packet
    // still matches its header.
    const auto count = std::min(words.size(), kMaxPacketWords);
    appendU64(timeStamp);
    appendU32(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        appendU32(words[i]);
    ++m_packetCount;
    // Offset 4 is the count field, behind the protocol. data() is fetched anew because appending
    // may have moved the buffer.
    std::memcpy(m_bytes.data() + 4, &m_packetCount, sizeof m_packetCount);
    return *this;
}

EventListBuilder& EventListBuilder::add(std::uint64_t timeStamp, std::initializer_list<std::uint32_t> words)
{
    return add(timeStamp, std::span<const std::uint32_t>(words.begin(), words.size()));
}

void EventListBuilder::appendU32(std::uint32_t value)
{
    const auto* p = reinterpret_cast<const std::byte*>(&value);
    m_bytes.insert(m_bytes.end(), p, p + sizeof value);
}

void EventListBuilder::appendU64(std::uint64_t value)
{
    const auto* p = reinterpret_cast<const std::byte*>(&value);
    m_bytes.insert(m_bytes.end(), p, p + sizeof value);
}

std::uint32_t midi1ChannelVoice(std::uint8_t group, std::uint8_t status, std::uint8_t channelNibble,
    std::uint8_t data1, std::uint8_t data2)
{
    // Group 0, status 9, channel 0, data 60 and 100 give 0x20903C64.
    return (2u << 28) | (std::uint32_t(group & 0xF) << 24) | (std::uint32_t(status & 0xF) << 20)
        | (std::uint32_t(channelNibble & 0xF) << 16) | (std::uint32_t(data1) << 8) | data2;
}

} // namespace midi
