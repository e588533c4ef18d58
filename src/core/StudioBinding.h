/*
 * Fixes the controller and note numbers that the studio answers to, and declares the translation
 * of one bus event into at most one StudioVerb.
 */
#pragma once

#include "core/BusEvent.h"
#include "core/StudioVerb.h"

#include <cstdint>
#include <optional>

namespace olbrix::StudioBinding {

inline constexpr std::uint8_t gainCC = 7;
inline constexpr std::uint8_t bypassCCBase = 80;
inline constexpr int bypassSlots = 8;
inline constexpr std::uint8_t engageNote = 60;
inline constexpr std::uint8_t recordNote = 62;

std::optional<StudioVerb> verb(const BusEvent& event);

} // namespace olbrix::StudioBinding
