/*
 * Turns a source's kind, its set of routed destination IDs and the published process and device
 * lists into the short texts and the one colour of a source strip. The functions hold no state, so
 * each result follows from the arguments alone. When a process or device is not in its list, a
 * fixed text stands in for it.
 */
#include "ui/strips/TivaneStripsSourceLabels.h"

#include "ui/palettes/Tivane.h"
#include "ui/widgets/SourceKindLook.h"

namespace olbrix::TivaneStripsSourceLabels {

QString kindText(const SourceKind& kind)
{
    return sourceKindLook(kind).tag.toString();
}

QString routeText(qsizetype routedCount)
{
    if (routedCount == 0)
        return QStringLiteral("\u2300");
    return QStringLiteral("\u2192") + QString::number(routedCount);
}

QColor routeColour(qsizetype routedCount)
{
    return routedCount == 0 ? Tivane::bad : Tivane::dim;
}

QString inputLabel(
    const SourceKind& kind, const QList<AudioProcessInfo>& processes, const QList<AudioDeviceInfo>& devices)
{
    if (const auto* app = std::get_if<AppSource>(&kind)) {
        // Matches on the process object ID but prints the pid of the entry found; an application
        // that has left the list drops through to the fixed text.
        for (const auto& process : processes)
            if (process.id == app->processObjectID)
                return QStringLiteral("pid ") + QString::number(process.pid);
        return QStringLiteral("app tap");
    }
    if (const auto* input = std::get_if<InputDeviceSource>(&kind)) {
        if (const AudioDeviceInfo* device = deviceWithID(devices, input->deviceID))
            return device->channelSummary();
        return QStringLiteral("hardware in");
    }
    return QStringLiteral("system mix");
}

QString outputLabel(const QSet<QString>& routedIDs, const std::vector<MixDestination>& destinations)
{
    QString first;
    int count = 0;
    for (const auto& destination : destinations) {
        // Walking the destinations instead of the set gives the mix's order and counts only routed
        // IDs that are listed.
        if (!routedIDs.contains(destination.id))
            continue;
        if (count == 0)
            first = destination.name;
        ++count;
    }
    if (count == 0)
        return QStringLiteral("unrouted");
    if (count == 1)
        return first;
    // With Main, A and B routed, count is 3 and first is "Main", which gives "Main +2".
    return first + QStringLiteral(" +") + QString::number(count - 1);
}

QString subLabel(const SourceKind& kind, const QList<AudioDeviceInfo>& devices)
{
    if (std::holds_alternative<AppSource>(kind))
        return QStringLiteral("app tap \u00B7 stereo");
    if (const auto* input = std::get_if<InputDeviceSource>(&kind)) {
        if (const AudioDeviceInfo* device = deviceWithID(devices, input->deviceID))
            return device->transport.displayName().toLower();
        return QStringLiteral("hardware in");
    }
    return QStringLiteral("every app \u00B7 no driver");
}

} // namespace olbrix::TivaneStripsSourceLabels
