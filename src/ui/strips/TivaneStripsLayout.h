#pragma once

#include <QString>
#include <array>
#include <optional>

namespace olbrix {

// How the strips stand: side by side in one rack, or sources over destinations in two tiers.
enum class TivaneStripsLayout { rack, tiers };

namespace TivaneStripsLayouts {

inline constexpr std::array<TivaneStripsLayout, 2> allCases { TivaneStripsLayout::rack,
    TivaneStripsLayout::tiers };

// "rack" or "tiers".
QString rawValue(TivaneStripsLayout layout);
// None for any other text.
std::optional<TivaneStripsLayout> fromRawValue(const QString& raw);
// The header's caption: "Mix rack" or "Org chart".
QString caption(TivaneStripsLayout layout);

} // namespace TivaneStripsLayouts

} // namespace olbrix
