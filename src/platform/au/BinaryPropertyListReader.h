#pragma once

#include "platform/au/PropertyValue.h"

#include <cstdint>
#include <span>

namespace au::BinaryPropertyListReader {

// Reads the binary property-list format, version "bplist00", without trusting any count,
// offset or reference in it: every read is bounded by the input, containers nest at most
// `PropertyListError::kMaximumDepth` deep, and the values read, counted out in full, never
// outnumber the input's bytes (a value shared by many containers counts each time). Texts must
// be valid Unicode without U+0000. Throws `PropertyListError`. Any thread.
PropertyValue read(std::span<const std::uint8_t> bytes);

} // namespace au::BinaryPropertyListReader
