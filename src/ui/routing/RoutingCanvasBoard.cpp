/*
 * Gives cards their keys and does the arithmetic for their places, the board's extent and the
 * zoom. The keys tie it together: `placed` looks up a card's drag offset by key, and `boardSize`
 * rebuilds the same keys from the layout's ids. An offset stored under any other spelling is
 * therefore ignored without notice.
 */
#include "ui/routing/RoutingCanvasBoard.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace olbrix::RoutingCanvasBoard {

QString sourceKey(const QString& channelID)
{
    // The prefix keeps the kinds apart in one Offsets hash, even if a channel and a mix had the
    // same id.
    return QStringLiteral("s:") + channelID;
}

QString mixKey(const QString& destinationID)
{
    return QStringLiteral("m:") + destinationID;
}

QString deviceKey(const QString& uid)
{
    return QStringLiteral("d:") + uid;
}

QList<AudioDeviceInfo> usedDevices(
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& outputDevices)
{
    QList<AudioDeviceInfo> used;
    QSet<QString> seen;
    for (const auto& destination : destinations) {
        for (const auto& uid : destination.outputUIDs) {
            if (seen.contains(uid))
                continue;
            // Marked before the lookup, so a UID that no listed device has is also searched for
            // just once.
            seen.insert(uid);
            const auto found = std::find_if(outputDevices.begin(), outputDevices.end(),
                [&uid](const AudioDeviceInfo& device) { return device.uid == uid; });
            if (found != outputDevices.end())
                used.append(*found);
        }
    }
    return used;
}

QRectF placed(const QRectF& rect, const QString& key, const Offsets& moved)
{
    // A missing key yields the default QPointF (0, 0), which leaves the rectangle where it is.
    return rect.translated(moved.value(key));
}

QSizeF boardSize(const RoutingCanvasGeometry& geometry, const Offsets& moved)
{
    // Starting from the layout's size means cards dragged left or up never shrink the board. A
    // card whose right edge goes from 880 to 980 widens a 900-point layout to 1020.
    double width = geometry.size.width();
    double height = geometry.size.height();
    const auto extend = [&](const QRectF& rect, const QString& key) {
        const QRectF at = placed(rect, key, moved);
        width = std::max(width, at.right() + 40);
        height = std::max(height, at.bottom() + 40);
    };
    for (auto it = geometry.sources.begin(); it != geometry.sources.end(); ++it)
        extend(it.value(), sourceKey(it.key()));
    for (auto it = geometry.mixes.begin(); it != geometry.mixes.end(); ++it)
        extend(it.value(), mixKey(it.key()));
    for (auto it = geometry.devices.begin(); it != geometry.devices.end(); ++it)
        extend(it.value(), deviceKey(it.key()));
    if (geometry.placeholder)
        extend(*geometry.placeholder, QStringLiteral("ph"));
    return { width, height + 180 };
}

double zoomedOut(double zoom)
{
    // A step that would pass the limit stops on it: 0.55 gives 0.5, not 0.45.
    return std::max(zoom - 0.1, kMinZoom);
}

double zoomedIn(double zoom)
{
    return std::min(zoom + 0.1, kMaxZoom);
}

QString zoomLabel(double zoom)
{
    // Rounding also hides the tiny errors that repeated 0.1 steps leave in a double; truncating
    // could show 1% too little.
    return QString::number(static_cast<long long>(std::round(zoom * 100))) + QStringLiteral("%");
}

} // namespace olbrix::RoutingCanvasBoard
