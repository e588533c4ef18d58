#pragma once

#include "platform/au/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace au {

// Turns property-list values into bytes and back (libplist underneath). Any thread.
namespace PropertyListSerialization {

// The binary property-list format, version 1.0: the bytes begin with "bplist00".
std::optional<std::vector<std::uint8_t>> binaryData(const PropertyValue& value);

// The XML property-list format (for tests and diagnostics).
std::optional<std::vector<std::uint8_t>> xmlData(const PropertyValue& value);

// Reads any property-list format libplist understands. None when the bytes are no property
// list, or hold a kind of value we do not model (dates, keyed-archive uids).
std::optional<PropertyValue> propertyList(const std::vector<std::uint8_t>& bytes);

} // namespace PropertyListSerialization

} // namespace au
