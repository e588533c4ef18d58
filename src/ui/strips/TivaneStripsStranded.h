#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"

namespace olbrix {

// A strip whose audio goes nowhere: a source feeding no destination, a destination with no
// output chosen (chosen outputs that are unplugged still count).
inline bool isStranded(const MixChannel& channel)
{
    return channel.destinationIDs.isEmpty();
}

inline bool isStranded(const MixDestination& destination)
{
    return destination.outputUIDs.isEmpty();
}

} // namespace olbrix
