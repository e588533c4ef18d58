// Raw MIDI 1.0 bytes, as another program sends them, read into an event list: the input is cut
// into events (each led by a length byte), so messages split across events are tried too. No
// word may come from anything but a whole channel-voice message, and the list must decode.
#include "app/midi/MidiEventListDecoder.h"
#include "platform/midi/RawMidi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<midi::RawMidiEvent> events;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at] % 32, size - at - 1);
        events.push_back({ at, std::span<const std::uint8_t>(data + at + 1, length) });
        at += 1 + length;
    }
    midi::RawMidiParser parser;
    const auto list = midi::eventListFromRaw(parser, events);
    const auto bytes = list.bytes();
    std::size_t offset = midi::kEventListHeaderBytes;
    for (std::uint32_t i = 0; i < list.packetCount(); ++i) {
        std::uint32_t count = 0;
        std::memcpy(&count, bytes.data() + offset + 8, 4);
        if (count == 0 || count > midi::kMaxPacketWords)
            std::abort();
        offset += midi::kEventPacketHeaderBytes;
        for (std::uint32_t w = 0; w < count; ++w, offset += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, bytes.data() + offset, 4);
            const auto status = (word >> 20) & 0xF;
            if ((word >> 24) != 0x20 || status < 0x8 || status > 0xE || (word & 0x8080) != 0)
                std::abort();
        }
    }
    if (offset != bytes.size())
        std::abort();
    for (const auto& event : olbrix::MidiEventListDecoder::decode(bytes))
        if (event.address.channel < 1 || event.address.channel > 16 || event.number > 127
            || event.value > 127)
            std::abort();
    return 0;
}
