/*
 * Reads a destination's latency and plug-in delay out of the figures model, and folds the delays
 * of the listed destinations into one maximum.
 */
#include "app/view/MixFigures.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixOutputsModel.h"

#include <algorithm>

namespace olbrix::MixFigures {

double latencyMs(const MixFiguresModel& figures, const QString& destinationID)
{
    return figures.destinationLatencyMs(destinationID).value_or(0.0);
}

double pluginDelayMs(const MixFiguresModel& figures, const QString& destinationID)
{
    return figures.pluginDelayMs(destinationID);
}

double largestPluginDelayMs(const MixOutputsModel& outputs, const MixFiguresModel& figures)
{
    // Starting at 0 makes a mix without destinations read 0.
    double largest = 0.0;
    for (const auto& destination : outputs.destinations())
        largest = std::max(largest, pluginDelayMs(figures, destination.id));
    return largest;
}

} // namespace olbrix::MixFigures
