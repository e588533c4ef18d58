#pragma once

#include "platform/au/Component.h"

#include <vector>

namespace au {

// Makers of the built-in effects.
inline constexpr FourCharCode kManufacturerOssel = fourCharCode("Ossl");
inline constexpr FourCharCode kManufacturerPellory = fourCharCode("Plry");

inline constexpr FourCharCode kSubtypeTrim = fourCharCode("trim");
inline constexpr FourCharCode kSubtypeParametricEQ = fourCharCode("peq1");
inline constexpr FourCharCode kSubtypeLimiter = fourCharCode("lmtr");
inline constexpr FourCharCode kSubtypeDelay = fourCharCode("dely");
inline constexpr FourCharCode kSubtypeCompressor = fourCharCode("comp");
inline constexpr FourCharCode kSubtypeReverb = fourCharCode("rvrb");
inline constexpr FourCharCode kSubtypeTremolo = fourCharCode("trem");

// The effects this machine has installed, in the order the manager lists them.
std::vector<Component> builtInEffects();

} // namespace au
