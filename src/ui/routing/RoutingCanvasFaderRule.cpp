/*
 * Converts between gain and thumb position in both directions over one shared travel, so within 0
 * to 2 the two agree.
 */
#include "ui/routing/RoutingCanvasFaderRule.h"

#include <algorithm>

namespace olbrix::RoutingCanvasFaderRule {

double travel(double height, double thumbHeight)
{
    return std::max(height - thumbHeight, 1.0);
}

double shownFraction(double gain)
{
    return gain >= 0 ? std::min(gain, 2.0) * 0.5 : 0.0; // false for NaN
}

double thumbTop(double gain, double height, double thumbHeight)
{
    return travel(height, thumbHeight) * (1.0 - shownFraction(gain));
}

float gainAt(double y, double height, double thumbHeight)
{
    // Height 220 and thumb 20 give a travel of 200: y 110 is f = 1 - 100 / 200 = 0.5, gain 1.
    const double f = 1.0 - (y - thumbHeight * 0.5) / travel(height, thumbHeight);
    return f >= 0 ? static_cast<float>(2.0 * std::min(f, 1.0)) : 0.0f; // false for NaN
}

} // namespace olbrix::RoutingCanvasFaderRule
