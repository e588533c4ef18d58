/*
 * Decodes Universal MIDI Packet words into bus events. `events` steps from packet to packet by
 * `wordCount` and offers each first word to `event`; packets that give no event are skipped by
 * their length, so the walk stays aligned.
 */
#include "core/BusMIDI.h"

namespace olbrix::BusMIDI {

namespace {

constexpr std::uint32_t kMidi1ChannelVoice = 2;
constexpr std::uint32_t kNoteOn = 9;
constexpr std::uint32_t kControlChange = 11;
constexpr std::uint32_t kProgramChange = 12;

} // namespace

int wordCount(std::uint32_t messageType)
{
    static constexpr int kWords[16] = { 1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4 };
    return kWords[messageType & 0xF];
}

std::optional<BusEvent> event(std::uint32_t word, MasterBank bank)
{
    if ((word >> 28) != kMidi1ChannelVoice)
        return std::nullopt;
    // For example, 0x20933C64 has type 2, status 9, channel bits 3 (channel 4), key 60 and
    // velocity 100. The group in bits 24 to 27 is ignored; the bank comes from the caller.
    const std::uint32_t status = (word >> 20) & 0xF;
    const std::int64_t channel = ((word >> 16) & 0xF) + 1;
    const auto first = static_cast<std::uint8_t>((word >> 8) & 0x7F);
    const auto second = static_cast<std::uint8_t>(word & 0x7F);
    const BusAddress address { bank, channel };
    switch (status) {
    case kNoteOn:
        // In MIDI a note-on with velocity 0 means note-off.
        if (second == 0)
            return std::nullopt;
        return BusEvent { address, BusEvent::Kind::note, first, second };
    case kControlChange:
        return BusEvent { address, BusEvent::Kind::cc, first, second };
    case kProgramChange:
        return BusEvent { address, BusEvent::Kind::program, first, 0 };
    default:
        return std::nullopt;
    }
}

std::vector<BusEvent> events(std::span<const std::uint32_t> words, MasterBank bank)
{
    std::vector<BusEvent> decoded;
    std::size_t index = 0;
    while (index < words.size()) {
        const std::uint32_t first = words[index];
        const auto length = static_cast<std::size_t>(wordCount(first >> 28));
        // Subtracting cannot wrap, as `index` is below the size here.
        if (length > words.size() - index)
            break;
        if (const auto decodedEvent = event(first, bank))
            decoded.push_back(*decodedEvent);
        index += length;
    }
    return decoded;
}

} // namespace olbrix::BusMIDI
