#pragma once

#include "platform/au/PropertyValue.h"

#include <cstdint>
#include <span>

namespace au::XmlPropertyListReader {

// Reads the XML property-list format: a <plist> element (or a bare value) holding dict, array,
// key, string, integer, real, true, false and data elements. The bytes must be UTF-8; a
// document type that declares entities is refused; containers nest at most
// `PropertyListError::kMaximumDepth` deep; texts hold no U+0000. Throws `PropertyListError`.
// Any thread.
PropertyValue read(std::span<const std::uint8_t> bytes);

// True when the bytes look like XML (after white space and a byte-order mark, a "<").
bool looksLikeXml(std::span<const std::uint8_t> bytes);

} // namespace au::XmlPropertyListReader
