/*
 * Judges routing from plain values passed in: the predicates look at one source or one
 * destination, and `counts` runs them over the whole mix, so a total and a single mark agree.
 * Nothing is kept between calls.
 */
#include "app/view/MixHealth.h"

#include <algorithm>

namespace olbrix::MixHealth {

bool isUnrouted(const MixChannel& channel)
{
    return channel.destinationIDs.isEmpty();
}

bool goesNowhere(const MixDestination& destination, const QList<AudioDeviceInfo>& devices)
{
    // `none_of` over an empty list is true, so a destination without chosen outputs needs no test
    // of its own; one present output out of three makes this false.
    return std::none_of(
        destination.outputUIDs.begin(), destination.outputUIDs.end(), [&](const QString& uid) {
            return std::any_of(devices.begin(), devices.end(),
                [&](const AudioDeviceInfo& device) { return device.uid == uid; });
        });
}

qsizetype feeders(const MixDestination& destination, const std::vector<MixChannel>& channels)
{
    return std::count_if(channels.begin(), channels.end(),
        [&](const MixChannel& channel) { return channel.destinationIDs.contains(destination.id); });
}

Counts counts(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QList<AudioDeviceInfo>& devices)
{
    Counts result;
    result.unroutedSources = std::count_if(channels.begin(), channels.end(), isUnrouted);
    result.destinationsGoingNowhere = std::count_if(destinations.begin(), destinations.end(),
        [&](const MixDestination& destination) { return goesNowhere(destination, devices); });
    return result;
}

} // namespace olbrix::MixHealth
