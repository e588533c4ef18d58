#pragma once

#include "core/BusEvent.h"

#include <cstddef>
#include <span>
#include <vector>

namespace olbrix {

// Turns one received event list (the stand-in's byte layout, platform/midi/EventList.h) into the
// bus events it carries, filed under the studio bank. A list comes from outside the process, so
// every read is bounded by the list's size: a packet that declares more words than the list holds
// is read as far as it goes and ends the walk. Pure; any thread.
namespace MidiEventListDecoder {

std::vector<BusEvent> decode(std::span<const std::byte> eventList);

// Decodes the words of one packet (at most 64 are examined) into events.
void parse(std::span<const std::byte> packetWords, std::vector<BusEvent>& events);

} // namespace MidiEventListDecoder

} // namespace olbrix
