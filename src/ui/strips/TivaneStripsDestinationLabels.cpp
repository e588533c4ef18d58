/*
 * Chooses the words and colours of a destination strip from plain values, keeping no state.
 * Colours are judged on the unrounded delay, so a figure that rounds down to the mark can still
 * show as over it.
 */
#include "ui/strips/TivaneStripsDestinationLabels.h"

#include "app/view/FigureText.h"
#include "ui/palettes/Tivane.h"

#include <algorithm>

namespace olbrix::TivaneStripsDestinationLabels {

QString bandText(bool isMain)
{
    return isMain ? QStringLiteral("MAIN") : QStringLiteral("SEND");
}

QColor tint(bool isMain)
{
    return isMain ? Tivane::warn : Tivane::accentSoft;
}

std::optional<QString> bandLatency(double milliseconds)
{
    // Written as a negation so that a NaN also gives no text.
    if (!(milliseconds > 0.0))
        return std::nullopt;
    return FigureText::summedDelay(milliseconds);
}

QColor bandLatencyColour(double milliseconds)
{
    return milliseconds > FigureText::kLatencyPassMarkMs ? Tivane::bad : Tivane::dim;
}

QString pdcValue(double milliseconds)
{
    return FigureText::millisecondsValue(milliseconds);
}

QColor pdcColour(double milliseconds)
{
    if (milliseconds > FigureText::kLatencyPassMarkMs)
        return Tivane::bad;
    if (milliseconds > 0.0)
        return Tivane::warn;
    return Tivane::dim;
}

QString activeCount(const std::vector<InsertSlot>& inserts)
{
    // With no inserts at all the text is "0/0 active".
    const auto active
        = std::count_if(inserts.begin(), inserts.end(), [](const InsertSlot& s) { return !s.isBypassed; });
    return QStringLiteral("%1/%2 active").arg(active).arg(inserts.size());
}

QString feedersLabel(qsizetype feeders)
{
    if (feeders == 0)
        return QStringLiteral("nothing feeding");
    return QString::number(feeders) + (feeders == 1 ? QStringLiteral(" source") : QStringLiteral(" sources"));
}

QString outputLabel(const QStringList& outputUIDs, const QList<AudioDeviceInfo>& outputDevices)
{
    QString first;
    int present = 0;
    // The order of `outputDevices` decides which name comes first, not the order of choosing. With
    // three chosen and two of them listed as A and B, the result is "A +1"; the absent one is not
    // counted.
    for (const auto& device : outputDevices) {
        if (!outputUIDs.contains(device.uid))
            continue;
        if (present == 0)
            first = device.name;
        ++present;
    }
    if (present == 0) {
        if (outputUIDs.isEmpty())
            return QStringLiteral("no output");
        return QString::number(outputUIDs.size()) + QStringLiteral(" offline");
    }
    if (present == 1)
        return first;
    return first + QStringLiteral(" +") + QString::number(present - 1);
}

// Counts every chosen output, listed or not, so this line can say "2 out" while `outputLabel`
// names a single device.
QString subLabel(const QStringList& outputUIDs)
{
    const qsizetype count = outputUIDs.size();
    if (count == 0)
        return QStringLiteral("goes nowhere yet");
    if (count == 1)
        return QStringLiteral("direct \u00B7 no aggregate");
    return QString::number(count) + QStringLiteral(" out \u00B7 aggregate");
}

} // namespace olbrix::TivaneStripsDestinationLabels
