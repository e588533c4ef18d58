/*
 * Turns lists of processes and devices into what the views show: names, row order, the devices of
 * one direction and the marks of default devices. The functions keep no state except a collator
 * per thread. Process names come in through a callback, so the caller decides how a name is found,
 * and both sorts order names with localizedStandardCompare().
 */
#include "app/AppModelLists.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace olbrix {

int localizedStandardCompare(const QString& left, const QString& right)
{
    // One collator per thread: building one costs more than a comparison, and the rail sorts
    // on every read. It is built again when the default locale changed since.
    const auto made = [] {
        QCollator c;
        // Names that differ only in case compare as equal, so the stable sorts below leave them in
        // the order they came.
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    };
    thread_local QCollator collator = made();
    if (collator.locale() != QLocale())
        collator = made();
    return collator.compare(left, right);
}

QString fallbackProcessName(const AudioProcessInfo& process)
{
    if (process.bundleID) {
        // Skipping empty pieces lets "org.example.Player." still give "Player"; an identifier made
        // only of dots leaves no piece and falls through to the pid.
        const QStringList pieces = process.bundleID->split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            return pieces.last();
    }
    return QStringLiteral("pid ") + QString::number(process.pid);
}

QString distinguishedProcessName(const AudioProcessInfo& process, const QList<AudioProcessInfo>& processes,
    const std::function<QString(const AudioProcessInfo&)>& name)
{
    const QString own = name(process);
    // The pid test comes first, so a process is never its own twin. Names must match exactly here:
    // "Player" and "player" are no twins, although they sort as equal.
    const bool twin = std::any_of(processes.begin(), processes.end(),
        [&](const AudioProcessInfo& other) { return other.pid != process.pid && name(other) == own; });
    return twin ? QStringLiteral("%1 (pid %2)").arg(own).arg(process.pid) : own;
}

QList<AudioProcessInfo> sortedRailProcesses(
    QList<AudioProcessInfo> processes, const std::function<QString(const AudioProcessInfo&)>& displayName)
{
    std::stable_sort(
        processes.begin(), processes.end(), [&](const AudioProcessInfo& left, const AudioProcessInfo& right) {
            // Names decide only between two processes of the same playing state: a playing "Zebra"
            // comes before a silent "Alpha".
            if (left.isRunningOutput != right.isRunningOutput)
                return left.isRunningOutput;
            return localizedStandardCompare(displayName(left), displayName(right)) < 0;
        });
    return processes;
}

QList<AudioDeviceInfo> devicesFor(DeviceDirection direction, const QList<AudioDeviceInfo>& devices)
{
    QList<AudioDeviceInfo> kept;
    for (const AudioDeviceInfo& device : devices) {
        // A device with channels in both directions passes for either one and so appears in both
        // lists.
        const bool hasChannels = direction == DeviceDirection::input ? device.hasInput() : device.hasOutput();
        if (!device.isHidden && hasChannels)
            kept.append(device);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const AudioDeviceInfo& left, const AudioDeviceInfo& right) {
        return localizedStandardCompare(left.name, right.name) < 0;
    });
    return kept;
}

QStringList defaultBadges(const AudioDeviceInfo& device, std::optional<std::uint32_t> defaultOutputID,
    std::optional<std::uint32_t> defaultInputID, std::optional<std::uint32_t> defaultSystemOutputID)
{
    QStringList badges;
    // An empty optional equals no id, so an unknown default gives no badge. A device with id 7
    // gets all three badges when each default is 7.
    if (defaultOutputID == device.id)
        badges.append(QStringLiteral("out"));
    if (defaultInputID == device.id)
        badges.append(QStringLiteral("in"));
    if (defaultSystemOutputID == device.id)
        badges.append(QStringLiteral("sys"));
    return badges;
}

} // namespace olbrix
