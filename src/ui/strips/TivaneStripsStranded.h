#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"

namespace olbrix {

// A strip whose audio goes nowhere: a source feeding no destination, a destination with no
// output chosen (one whose chosen outputs are all unplugged goes nowhere too, as the mix
// controller's `goesNowhere` tells).
inline bool isStranded(const MixChannel& channel)
{
    return channel.destinationIDs.isEmpty();
}

inline bool isStranded(const MixDestination& destination)
{
    return destination.outputUIDs.isEmpty();
}

} // namespace olbrix
