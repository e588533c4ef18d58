/*
 * Picks the short labels and flags a card shows from names, UIDs and figures, without keeping
 * state. Empty lists get wording of their own, while figures with nothing to show give an empty
 * optional.
 */
#include "ui/routing/RoutingCanvasCardText.h"

#include "app/view/FigureText.h"

#include <cmath>

namespace olbrix::RoutingCanvasCardText {

QString routeLabel(const QStringList& mixNames)
{
    if (mixNames.isEmpty())
        return QStringLiteral("Not routed");
    if (mixNames.size() == 1)
        return mixNames.first();
    return QString::number(mixNames.size()) + QStringLiteral(" mixes");
}

QString outputLabel(const QStringList& outputUIDs, const QList<AudioDeviceInfo>& outputDevices)
{
    if (outputUIDs.isEmpty())
        return QStringLiteral("No output");
    if (outputUIDs.size() == 1) {
        for (const auto& device : outputDevices)
            if (device.uid == outputUIDs.first())
                return device.name;
        // The one stored UID matches no listed device, so there is no name to show.
        return QStringLiteral("1 output");
    }
    // Counts the stored UIDs without looking them up, so outputs that are not listed count too.
    return QString::number(outputUIDs.size()) + QStringLiteral(" devices \u00B7 aggregate");
}

std::optional<QString> latencyText(double milliseconds)
{
    // The negated comparison catches NaN, zero and negatives; infinity passes it and needs the
    // second test.
    if (!(milliseconds > 0) || !std::isfinite(milliseconds))
        return std::nullopt;
    return FigureText::milliseconds(milliseconds);
}

bool isLatencyHigh(double milliseconds)
{
    // A value exactly on the mark counts as high, and NaN compares false.
    return milliseconds >= FigureText::kLatencyPassMarkMs;
}

std::optional<QString> moreText(int slotCount)
{
    if (slotCount <= kVisibleSlots)
        return std::nullopt;
    // Two slots above `kVisibleSlots` give "2 more"; exactly `kVisibleSlots` gives none.
    return QString::number(slotCount - kVisibleSlots) + QStringLiteral(" more");
}

std::optional<QString> rateText(double hertz)
{
    const QString text = FigureText::sampleRateKilohertz(hertz);
    // An empty text from the formatter becomes none, so callers have one case to test.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isSystemOutput(const QStringList& defaultBadges)
{
    // Either badge is enough, and the match is exact, case included.
    return defaultBadges.contains(QStringLiteral("out")) || defaultBadges.contains(QStringLiteral("sys"));
}

} // namespace olbrix::RoutingCanvasCardText
