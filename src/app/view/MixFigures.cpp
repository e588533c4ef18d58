#include "app/view/MixFigures.h"

#include "app/chain/MixModel.h"

#include <algorithm>

namespace olbrix::MixFigures {

double latencyMs(const MixModel& chain, const QString& destinationID)
{
    return chain.destinationLatencyMs(destinationID).value_or(0.0);
}

double pluginDelayMs(const MixModel& chain, const QString& destinationID)
{
    return chain.pluginDelayMs(destinationID);
}

double largestPluginDelayMs(const MixModel& chain)
{
    double largest = 0.0;
    for (const auto& destination : chain.destinations())
        largest = std::max(largest, pluginDelayMs(chain, destination.id));
    return largest;
}

} // namespace olbrix::MixFigures
