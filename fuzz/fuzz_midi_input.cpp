// What another program puts in the buffers it sends to the MIDI input port: a SPA control
// sequence in shared memory, with the chunk's offset and size set by that program. Read as the
// input node reads it (MidiInputReader: the real-time side into its ring, the loop side into event
// lists): nothing is read outside the buffer, and every list holds only whole channel-voice
// messages that decode in range.
//
// Input: buffers one after the other, each an 11-byte head (flags: 1 the loop drains after it, 2
// the cycle's position is known; then, little endian, its data's length, the chunk's offset and
// the chunk's size) and its data.
#include "app/midi/MidiEventListDecoder.h"
#include "platform/midi/pipewire/MidiInputReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <spa/buffer/buffer.h>
#include <spa/node/io.h>
#include <vector>

namespace {

std::uint32_t little(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

void check(const std::vector<std::byte>& list)
{
    std::size_t offset = midi::kEventListHeaderBytes;
    std::uint32_t packets = 0;
    std::memcpy(&packets, list.data() + 4, 4);
    for (std::uint32_t i = 0; i < packets; ++i) {
        std::uint32_t count = 0;
        if (offset + midi::kEventPacketHeaderBytes > list.size())
            std::abort();
        std::memcpy(&count, list.data() + offset + 8, 4);
        if (count == 0 || count > midi::kMaxPacketWords)
            std::abort();
        offset += midi::kEventPacketHeaderBytes;
        for (std::uint32_t w = 0; w < count; ++w, offset += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, list.data() + offset, 4);
            const auto status = (word >> 20) & 0xF;
            if ((word >> 24) != 0x20 || status < 0x8 || status > 0xE || (word & 0x8080) != 0)
                std::abort();
        }
    }
    if (offset != list.size())
        std::abort();
    for (const auto& event : olbrix::MidiEventListDecoder::decode(list))
        if (event.address.channel < 1 || event.address.channel > 16 || event.number > 127
            || event.value > 127)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A small ring, so that a full one (and the gap after it) is met too.
    midi::pipewire::MidiInputReader reader(512);
    const auto deliver = [](std::vector<std::byte> list) { check(list); };
    spa_io_position position {};
    position.clock.rate = SPA_FRACTION(1, 48000);
    position.clock.nsec = 1'000'000'000;
    std::size_t at = 0;
    while (at + 11 <= size) {
        const std::uint8_t* head = data + at;
        const std::size_t length = std::min<std::size_t>(little(head + 1, 2), size - at - 11);
        // Shared memory is mapped whole pages: its data is aligned, whatever the chunk says.
        std::vector<std::uint64_t> memory((length + 7) / 8 + 1, 0);
        std::memcpy(memory.data(), data + at + 11, length);
        spa_chunk chunk {};
        chunk.offset = little(head + 3, 4);
        chunk.size = little(head + 7, 4);
        spa_data region {};
        region.type = SPA_DATA_MemPtr;
        region.maxsize = std::uint32_t(length);
        region.data = memory.data();
        region.chunk = &chunk;
        spa_buffer buffer {};
        buffer.n_datas = 1;
        buffer.datas = &region;
        reader.read(&buffer, (head[0] & 2) ? &position : nullptr);
        if (head[0] & 1)
            reader.drain(deliver);
        at += 11 + length;
        position.clock.nsec += 1'000'000;
    }
    reader.drain(deliver);
    return 0;
}
