#pragma once

#include "core/BusEvent.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace olbrix::BusMIDI {

// A packet's length in 32-bit words by its message type (only the low four bits count).
int wordCount(std::uint32_t messageType);

// The event of a MIDI 1.0 channel-voice packet's first word: note-on with non-zero velocity,
// control change or program change; none for anything else.
std::optional<BusEvent> event(std::uint32_t word, MasterBank bank);

// Walks the packets in `words`, reading none past its end: a packet cut short by the end is
// dropped. Allocates its result.
std::vector<BusEvent> events(std::span<const std::uint32_t> words, MasterBank bank);

} // namespace olbrix::BusMIDI
