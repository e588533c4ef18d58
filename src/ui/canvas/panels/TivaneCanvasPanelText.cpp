/*
 * Wording and small rules for the canvas panels, kept free of widgets and stored state: each
 * function works from its arguments alone, so they can be called in whatever order.
 */
#include "ui/canvas/panels/TivaneCanvasPanelText.h"

#include "app/chain/MixDestination.h"
#include "app/view/FigureText.h"

#include <algorithm>
#include <cmath>

namespace olbrix::TivaneCanvasPanelText {

QString rackTitle(int inserts)
{
    return QStringLiteral("RACK \u2014 %1 INSERT%2").arg(inserts).arg(inserts == 1 ? "" : "S");
}

QString slot(int index)
{
    // Pads to at least two digits: 0 gives "01", 9 gives "10" and 99 gives "100".
    return QString::asprintf("%02d", index + 1);
}

QString inserts(int count)
{
    return QString::number(count) + QStringLiteral(" inserts");
}

QString pad(double milliseconds)
{
    return FigureText::delayPad(milliseconds);
}

QString routeLabel(const OutputRoute& route)
{
    if (const auto* aggregate = route.asAggregate())
        return QStringLiteral("aggregate + ") + QString::number(aggregate->others.size());
    if (route.asDirect())
        return QStringLiteral("direct");
    return QStringLiteral("silent");
}

QStringList toggled(QStringList uids, const QString& uid)
{
    const qsizetype at = uids.indexOf(uid);
    if (at >= 0)
        uids.removeAt(at);
    else
        uids.append(uid);
    return uids;
}

std::optional<std::size_t> feedingDestination(
    const std::vector<MixDestination>& destinations, const QString& uid)
{
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        if (!destinations[i].outputUIDs.contains(uid))
            continue;
        // Main wins wherever it stands, so the scan goes on past an earlier match: with matches at
        // 0 and 2 and Main at 2, the answer is 2.
        if (destinations[i].isMain)
            return i;
        if (!first)
            first = i;
    }
    return first;
}

std::optional<QString> clockGuess(
    const MixDestination& destination, const std::function<std::optional<QString>()>& defaultOutputUID)
{
    if (destination.preferredClockUID)
        return destination.preferredClockUID;
    if (destination.outputUIDs.isEmpty())
        return std::nullopt;
    for (const QString& uid : destination.outputUIDs) {
        // With no default output the optional is empty and equals no uid, so the loop runs out and
        // the first output is taken.
        if (defaultOutputUID() == uid)
            return uid;
    }
    return destination.outputUIDs.first();
}

double barShare(double peak)
{
    // Negated so that NaN, for which `peak > 0` is false, also gives an empty bar.
    if (!(peak > 0))
        return 0;
    return std::min(peak, 1.0);
}

bool barAlarms(double peak)
{
    return peak > 0.95;
}

} // namespace olbrix::TivaneCanvasPanelText
