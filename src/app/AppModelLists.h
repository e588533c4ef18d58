#pragma once

#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace olbrix {

// The rules behind the application model's lists, apart from where their inputs come from.

// Case-insensitive, with runs of digits compared by value ("Track 2" before "Track 10").
// Negative, zero or positive like a three-way comparison.
int localizedStandardCompare(const QString& left, const QString& right);

// A name for a process without a running application: the last non-empty piece of its bundle
// identifier, else "pid " and its process id.
QString fallbackProcessName(const AudioProcessInfo& process);

// `process`'s name as `name` gives it, with its process id added while another of `processes` (of
// another pid) has the same name, so that two programs of one name never show as two identical
// rows: "pw-cat (pid 4242)". The one rule for every view.
QString distinguishedProcessName(const AudioProcessInfo& process, const QList<AudioProcessInfo>& processes,
    const std::function<QString(const AudioProcessInfo&)>& name);

// Playing processes first, then by display name; equal ones keep their order.
QList<AudioProcessInfo> sortedRailProcesses(
    QList<AudioProcessInfo> processes, const std::function<QString(const AudioProcessInfo&)>& displayName);

enum class DeviceDirection { input, output };

// The visible devices with channels in that direction, by name.
QList<AudioDeviceInfo> devicesFor(DeviceDirection direction, const QList<AudioDeviceInfo>& devices);

// "out", "in", "sys" for the default output, input and system-output device, in that order.
QStringList defaultBadges(const AudioDeviceInfo& device, std::optional<std::uint32_t> defaultOutputID,
    std::optional<std::uint32_t> defaultInputID, std::optional<std::uint32_t> defaultSystemOutputID);

} // namespace olbrix
