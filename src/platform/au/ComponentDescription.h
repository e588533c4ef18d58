#pragma once

#include "platform/au/FourCharCode.h"

#include <cstdint>

namespace au {

inline constexpr FourCharCode kTypeEffect = fourCharCode("aufx");
inline constexpr FourCharCode kTypeMusicEffect = fourCharCode("aumf");

// Flag bit of a component built on the version-3 plug-in model.
inline constexpr std::uint32_t kComponentFlagIsV3 = 4;

// What names a component, or (with zero fields and a flags mask) a set of components.
struct ComponentDescription {
    FourCharCode type = 0;
    FourCharCode subtype = 0;
    FourCharCode manufacturer = 0;
    std::uint32_t flags = 0;
    std::uint32_t flagsMask = 0;

    friend bool operator==(const ComponentDescription&, const ComponentDescription&) = default;
};

// A zero type, subtype or manufacturer in `query` matches any; flags are compared under its mask.
bool matches(const ComponentDescription& query, const ComponentDescription& component);

} // namespace au
