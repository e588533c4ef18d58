#pragma once

#include <QString>
#include <array>
#include <optional>

namespace olbrix {

// The four interchangeable ways the main window shows the one mix.
enum class ViewStyle { canvas, console, routing, strips };

// Declaration order, which is also the order of the style picker.
inline constexpr std::array<ViewStyle, 4> kAllViewStyles
    = { ViewStyle::canvas, ViewStyle::console, ViewStyle::routing, ViewStyle::strips };

// The stored text of a style; also its id.
QString rawValue(ViewStyle style);
// Exact, case-sensitive match of a raw value; nothing for any other text.
std::optional<ViewStyle> viewStyleFromRawValue(const QString& text);

// The style's name in the picker, the pair menu and the commands.
QString title(ViewStyle style);
// The symbol name shown beside the title in the picker.
QString systemImage(ViewStyle style);
// The picker segment's help text.
QString blurb(ViewStyle style);

} // namespace olbrix
