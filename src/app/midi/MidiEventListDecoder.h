#pragma once

#include "core/BusEvent.h"

#include <cstddef>
#include <span>
#include <vector>

namespace olbrix::MidiEventListDecoder {

std::vector<BusEvent> decode(std::span<const std::byte> eventList);

// Decodes the words of one packet (at most 64 are examined) into events.
void parse(std::span<const std::byte> packetWords, std::vector<BusEvent>& events);

} // namespace olbrix::MidiEventListDecoder
