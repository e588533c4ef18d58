#include "app/AppModelLists.h"

#include <QCollator>
#include <algorithm>

namespace olbrix {

int localizedStandardCompare(const QString& left, const QString& right)
{
    // One collator per thread: building one costs more than a comparison, and the rail sorts
    // on every read. Built again when the default locale changed since, whose order it follows.
    thread_local QCollator collator;
    thread_local bool isBuilt = false;
    if (!isBuilt || collator.locale() != QLocale()) {
        collator = QCollator(QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        isBuilt = true;
    }
    return collator.compare(left, right);
}

QString fallbackProcessName(const AudioProcessInfo& process)
{
    if (process.bundleID) {
        const QStringList pieces = process.bundleID->split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            return pieces.last();
    }
    return QStringLiteral("pid ") + QString::number(process.pid);
}

QList<AudioProcessInfo> sortedRailProcesses(
    QList<AudioProcessInfo> processes, const std::function<QString(const AudioProcessInfo&)>& displayName)
{
    std::stable_sort(
        processes.begin(), processes.end(), [&](const AudioProcessInfo& left, const AudioProcessInfo& right) {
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
    if (defaultOutputID == device.id)
        badges.append(QStringLiteral("out"));
    if (defaultInputID == device.id)
        badges.append(QStringLiteral("in"));
    if (defaultSystemOutputID == device.id)
        badges.append(QStringLiteral("sys"));
    return badges;
}

} // namespace olbrix
