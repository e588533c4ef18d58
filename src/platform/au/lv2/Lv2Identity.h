#pragma once

#include "platform/au/ComponentDescription.h"

#include <cstdint>
#include <string_view>

namespace au::lv2 {

// The component format of installed LV2 plug-ins; within it a plug-in is named by its URI.
inline constexpr const char* kFormat = "lv2";

// An installed plug-in is known by its URI (format "lv2", id the URI); the component surface
// also wants three codes. They are
// derived from the URI, never stored: type 'aufx', and the 64-bit FNV-1a hash of the URI's UTF-8
// bytes split into subtype (upper half) and manufacturer (lower half). The hash never changes, so
// the codes are the same in every run and on every machine.
std::uint64_t uriHash(std::string_view uri);
ComponentDescription componentDescription(std::string_view uri);

} // namespace au::lv2
