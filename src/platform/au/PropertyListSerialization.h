#pragma once

#include "platform/au/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace au {

// Turns property-list values into bytes and back. Any thread.
//
// Reading is our own (BinaryPropertyListReader, XmlPropertyListReader): the bytes often come from
// a file someone shared, and libplist asserts on some values it parses (a key holding U+0000),
// so it never sees them. Writing goes through libplist, and only for values the readers accept:
// what `read` gives, `binaryData` and `xmlData` write so that it reads back equal.
namespace PropertyListSerialization {

// The binary property-list format, version 1.0: the bytes begin with "bplist00". None for a
// value that cannot be written faithfully (see `isWritable`).
std::optional<std::vector<std::uint8_t>> binaryData(const PropertyValue& value);

// The XML property-list format (for tests and diagnostics); none as for `binaryData`, and for a
// text XML cannot carry unchanged (a control character but tab and line feed).
std::optional<std::vector<std::uint8_t>> xmlData(const PropertyValue& value);

// No value that holds nothing, every key and text valid UTF-8 without U+0000, containers nested at most
// `PropertyListError::kMaximumDepth` deep: what the readers accept.
bool isWritable(const PropertyValue& value);

// Reads the binary or the XML format. Throws `PropertyListError` with the reason it refused.
PropertyValue read(const std::vector<std::uint8_t>& bytes);

// As `read`, none instead of the reason.
std::optional<PropertyValue> propertyList(const std::vector<std::uint8_t>& bytes);

} // namespace PropertyListSerialization

} // namespace au
