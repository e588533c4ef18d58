/*
 * Turns the mix's channels and destinations into the footer's figures, with `counts` gathering the
 * numbers and the other functions wording them.
 */
#include "ui/strips/TivaneStripsFooterText.h"

#include "app/chain/MixHealth.h"

#include <QStringList>

namespace olbrix::TivaneStripsFooterText {

namespace {

// Adds an "s" for every number but 1, so 0 reads "0 sources"; it suits only nouns with a regular
// plural.
QString counted(qsizetype number, const QString& noun)
{
    return QString::number(number) + u' ' + noun + (number == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

Counts counts(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QList<AudioDeviceInfo>& outputDevices)
{
    Counts result;
    // Sources and destinations both count as strips: 3 channels and 2 destinations give 5.
    result.strips = static_cast<qsizetype>(channels.size()) + static_cast<qsizetype>(destinations.size());
    for (const auto& channel : channels)
        result.assignments += channel.destinationIDs.size();
    // Routing faults are judged by `MixHealth`; here its figures are only renamed.
    const MixHealth::Counts health = MixHealth::counts(channels, destinations, outputDevices);
    result.strandedSources = health.unroutedSources;
    result.darkDestinations = health.destinationsGoingNowhere;
    return result;
}

QString stripCount(qsizetype strips)
{
    return QString::number(strips) + QStringLiteral(" strips");
}

QString assignmentCount(qsizetype assignments)
{
    return counted(assignments, QStringLiteral("assignment"));
}

QString underrunCount(quint64 underruns)
{
    return QString::number(underruns) + QStringLiteral(" underruns");
}

QString issue(qsizetype stranded, qsizetype dark)
{
    QStringList phrases;
    if (stranded >= 1)
        phrases.append(counted(stranded, QStringLiteral("source")) + QStringLiteral(" unrouted"));
    if (dark > 0)
        phrases.append(counted(dark, QStringLiteral("destination")) + QStringLiteral(" with no output"));
    // The separator appears only between two phrases, so a single fault reads without a dot.
    return phrases.join(QStringLiteral(" \u00B7 "));
}

} // namespace olbrix::TivaneStripsFooterText
