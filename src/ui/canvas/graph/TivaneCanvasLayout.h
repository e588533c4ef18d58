#pragma once

#include <QString>
#include <array>
#include <optional>

namespace olbrix {

// The canvas's automatic layouts: columns left to right, rows top to bottom, or the buses in the
// middle with sources left and chains right.
enum class TivaneCanvasLayout { flow, rack, hub };

inline constexpr std::array<TivaneCanvasLayout, 3> allTivaneCanvasLayouts { TivaneCanvasLayout::flow,
    TivaneCanvasLayout::rack, TivaneCanvasLayout::hub };

// "flow", "rack", "hub".
QString rawValue(TivaneCanvasLayout layout);
// None for any other text.
std::optional<TivaneCanvasLayout> tivaneCanvasLayoutFromRawValue(const QString& text);

} // namespace olbrix
