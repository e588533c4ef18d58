#pragma once

#include "platform/midi/EventList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace olbrix::test {

// Every word of an event list that the code under test made well formed, packet by packet, appended
// to `words`.
inline void appendEventListWords(std::span<const std::byte> list, std::vector<std::uint32_t>& words)
{
    std::uint32_t packets = 0;
    std::memcpy(&packets, list.data() + 4, 4);
    std::size_t at = midi::kEventListHeaderBytes;
    for (std::uint32_t p = 0; p < packets; ++p) {
        std::uint32_t count = 0;
        std::memcpy(&count, list.data() + at + 8, 4);
        at += midi::kEventPacketHeaderBytes;
        for (std::uint32_t w = 0; w < count; ++w, at += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, list.data() + at, 4);
            words.push_back(word);
        }
    }
}

} // namespace olbrix::test
