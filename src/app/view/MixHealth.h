#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"

#include <QList>
#include <vector>

// Where the mix's audio goes nowhere, read from the mix as it is now and the devices present now:
// the one definition every style's health line and warning marks use. Pure.
namespace olbrix::MixHealth {

// A source that feeds no destination.
bool isUnrouted(const MixChannel& channel);
// A destination that plays to no device listed in `devices` (those present now): none chosen, or
// every chosen one unplugged.
bool goesNowhere(const MixDestination& destination, const QList<AudioDeviceInfo>& devices);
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
