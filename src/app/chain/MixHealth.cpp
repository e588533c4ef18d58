/*
 * Tells where the mix loses its audio, from the channels, destinations and devices passed in, and
 * keeps no state. The questions build on each other: goesNowhere compares chosen outputs with the
 * present ones, feeders counts a destination's sources, and playsNowhere and counts apply such
 * tests to the whole mix.
 */
#include "app/chain/MixHealth.h"

#include <algorithm>

namespace olbrix::MixHealth {

bool isUnrouted(const MixChannel& channel)
{
    return channel.destinationIDs.isEmpty();
}

QSet<QString> outputUIDs(const QList<AudioDeviceInfo>& devices)
{
    QSet<QString> uids;
    for (const AudioDeviceInfo& device : devices) {
        if (device.hasOutput())
            uids.insert(device.uid);
    }
    return uids;
}

bool goesNowhere(const QStringList& chosen, const QSet<QString>& presentOutputUIDs)
{
    // An empty choice gives true, since none_of holds for an empty range; a UID chosen twice
    // changes nothing.
    return std::none_of(
        chosen.begin(), chosen.end(), [&](const QString& uid) { return presentOutputUIDs.contains(uid); });
}

bool goesNowhere(const MixDestination& destination, const QList<AudioDeviceInfo>& devices)
{
    return goesNowhere(destination.outputUIDs, outputUIDs(devices));
}

qsizetype feeders(const MixDestination& destination, const std::vector<MixChannel>& channels)
{
    return std::count_if(channels.begin(), channels.end(),
        [&](const MixChannel& channel) { return channel.destinationIDs.contains(destination.id); });
}

bool playsNowhere(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QSet<QString>& presentOutputUIDs)
{
    bool fed = false;
    for (const MixDestination& destination : destinations) {
        // An unfed destination is passed over, so a send without sources cannot hide that a fed
        // Main has lost its outputs.
        if (feeders(destination, channels) == 0)
            continue;
        if (!goesNowhere(destination.outputUIDs, presentOutputUIDs))
            return false;
        fed = true;
    }
    // False when nothing is fed at all.
    return fed;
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
