/*
 * Asks the routing engine for each figure on every call and caches nothing; pdc() takes the
 * maximum over the same per-destination read.
 */
#include "ui/strips/TivaneStripsLatency.h"

#include "app/chain/MasterChainController.h"
#include "audio/MasterChainEngine.h"
#include "audio/RoutingEngine.h"

#include <algorithm>

namespace olbrix {

double tivaneStripsLatencyMs(MasterChainController& chain, const QString& destinationID)
{
    const MasterChainEngine* engine = chain.routing().destinationEngine(destinationID);
    return engine ? engine->totalLatencySeconds() * 1000.0 : 0.0;
}

double pdc(MasterChainController& chain)
{
    // Starting at 0 covers an empty list, and destinations without an engine cannot raise it.
    double largest = 0.0;
    for (const auto& destination : chain.destinations())
        largest = std::max(largest, tivaneStripsLatencyMs(chain, destination.id));
    return largest;
}

} // namespace olbrix
