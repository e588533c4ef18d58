// The MIDI receive path's decoding of an event list, fed arbitrary bytes: a list arrives from
// outside the process, and no declared count may lead a read past its end. Build the libraries
// with -fsanitize=fuzzer-no-link,address,undefined too, so that their reads are checked
// (see docs/midi.md).
#include "app/midi/MidiEventListDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto list = std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size);
    for (const auto& event : olbrix::MidiEventListDecoder::decode(list)) {
        if (event.address.bank != olbrix::MasterBank::studio || event.address.channel < 1
            || event.address.channel > 16 || event.number > 127 || event.value > 127)
            std::abort();
    }
    return 0;
}
