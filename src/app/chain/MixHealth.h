#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// Where the mix's audio goes nowhere, read from the mix as it is now and the devices present now:
// the one definition every style's health line and warning marks use. Pure.
namespace olbrix::MixHealth {

// A source that feeds no destination.
bool isUnrouted(const MixChannel& channel);
// The uids of the devices in `devices` that have an output.
QSet<QString> outputUIDs(const QList<AudioDeviceInfo>& devices);
// Outputs `chosen` that play to none of `presentOutputUIDs`: none chosen, or every chosen one
// unplugged. The mix controller stops and starts destinations by the same rule.
bool goesNowhere(const QStringList& chosen, const QSet<QString>& presentOutputUIDs);
// A destination that plays to no output device listed in `devices` (those present now).
bool goesNowhere(const MixDestination& destination, const QList<AudioDeviceInfo>& devices);
// Every destination that sources feed goes nowhere (at least one is fed): engaged, the mix plays
// nothing anywhere and its programs play at their own outputs.
bool playsNowhere(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QSet<QString>& presentOutputUIDs);
// How many sources feed the destination.
qsizetype feeders(const MixDestination& destination, const std::vector<MixChannel>& channels);

struct Counts {
    qsizetype unroutedSources = 0;
    qsizetype destinationsGoingNowhere = 0;
    bool isClean() const { return unroutedSources == 0 && destinationsGoingNowhere == 0; }
    friend bool operator==(const Counts&, const Counts&) = default;
};
Counts counts(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QList<AudioDeviceInfo>& devices);

} // namespace olbrix::MixHealth
