#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

// The counts and sentences of the strips footer.
namespace olbrix::TivaneStripsFooterText {

struct Counts {
    qsizetype strips = 0;
    // Every id in every source's set, whether or not that destination plays anywhere.
    qsizetype assignments = 0;
    qsizetype strandedSources = 0;
    // Destinations that play to no device present now (none chosen, or all unplugged).
    qsizetype darkDestinations = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts counts(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QList<AudioDeviceInfo>& outputDevices);

// "1 strips": always the plural.
QString stripCount(qsizetype strips);
// "1 assignment", "0 assignments".
QString assignmentCount(qsizetype assignments);
// "1 underruns": always the plural; shown only when not 0.
QString underrunCount(quint64 underruns);
// "2 sources unrouted · 1 destination with no output"; empty when both are 0.
QString issue(qsizetype stranded, qsizetype dark);
inline const QString allClear = QStringLiteral("Every strip lands somewhere");

} // namespace olbrix::TivaneStripsFooterText
