#include "app/view/MixFigures.h"

#include "app/chain/MasterChainController.h"

#include <algorithm>

namespace olbrix::MixFigures {

double latencyMs(const MasterChainController& chain, const QString& destinationID)
{
    const MasterChainEngine* engine = chain.routing().destinationEngine(destinationID);
    return engine ? engine->totalLatencySeconds() * 1000.0 : 0.0;
}

double pluginDelayMs(const MasterChainController& chain, const QString& destinationID)
{
    const auto destination = chain.destination(destinationID);
    if (!destination)
        return 0.0;
    double seconds = 0.0;
    for (const InsertSlot& slot : destination->chain.slotList()) {
        if (slot.isBypassed)
            continue;
        if (const auto unit = chain.loadedUnit(slot.id, destinationID))
            seconds += unit->latency();
    }
    return seconds * 1000.0;
}

double largestPluginDelayMs(const MasterChainController& chain)
{
    double largest = 0.0;
    for (const auto& destination : chain.destinations())
        largest = std::max(largest, pluginDelayMs(chain, destination.id));
    return largest;
}

} // namespace olbrix::MixFigures
