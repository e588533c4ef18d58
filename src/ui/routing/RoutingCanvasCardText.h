#pragma once

#include "core/AudioDeviceInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The texts the diagram's cards derive from the mix and the device lists. Pure functions.
namespace olbrix::RoutingCanvasCardText {

// A source's route pill: "Not routed", the one mix's name, or "N mixes".
QString routeLabel(const QStringList& mixNames);

// A mix's output pill: "No output", the one device's name as listed ("1 output" when it is not
// listed), or "N devices · aggregate".
QString outputLabel(const QStringList& outputUIDs, const QList<AudioDeviceInfo>& outputDevices);

// A mix's latency: none at 0 or below (or not a number); "%.1f ms" otherwise.
std::optional<QString> latencyText(double milliseconds);
// Orange from 15 ms, decided on the unrounded value.
bool isLatencyHigh(double milliseconds);

// "N more" for the slots a mix card does not list (none up to three slots).
std::optional<QString> moreText(int slotCount);
inline constexpr int kVisibleSlots = 3;

// A device's rate in whole kHz, halves away from zero ("44 kHz"); none for 0, below 0 or a rate
// that is not a finite number.
std::optional<QString> rateText(double hertz);

// Whether the device card shows "System output": it is the default output or the default
// system output (the default input alone does not count).
bool isSystemOutput(const QStringList& defaultBadges);

} // namespace olbrix::RoutingCanvasCardText
