#pragma once

#include "app/shell/ChannelSelection.h"

#include <QString>
#include <optional>

namespace olbrix {

// A sidebar row's selection tag as text ("sys", "app.<id>", "in.<id>", "out.<id>"), so rows can
// be found by it and carry it in their item data.
QString railKey(const ChannelSelection& selection);
std::optional<ChannelSelection> selectionFromRailKey(const QString& key);

// Item data roles of the sidebar's rows, drawn by RailRowDelegate.
namespace RailRole {
inline constexpr int key = 0x0100 + 1; // Qt::UserRole + 1: the row's rail key
inline constexpr int kind = 0x0100 + 2; // RailRowKind
inline constexpr int subtitle = 0x0100 + 3; // device rows: the channel summary
inline constexpr int badges = 0x0100 + 4; // device rows: QStringList
inline constexpr int playing = 0x0100 + 5; // process rows: bool
inline constexpr int icon = 0x0100 + 6; // system and process rows: QImage, absent for none
} // namespace RailRole

enum class RailRowKind { section, systemMix, process, device };

} // namespace olbrix
