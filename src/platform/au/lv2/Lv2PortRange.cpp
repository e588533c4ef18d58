/*
 * Turns a port's stated bounds into a finite, non-empty range for its parameter, working out the
 * bounds before the default that is clamped to them.
 */
#include "platform/au/lv2/Lv2PortRange.h"

#include <algorithm>
#include <cmath>

namespace au::lv2 {

PortRange portRange(const PortFacts& port, double sampleRate)
{
    const float scale = port.isSampleRate ? float(sampleRate) : 1.0F;
    // Infinite values count as missing too. At 48000 Hz a sample-rate bound of 0.5 becomes 24000.
    const auto given
        = [scale](float value, float fallback) { return std::isfinite(value) ? value * scale : fallback; };
    float minimum = port.isToggled ? 0.0F : given(port.minimum, 0.0F);
    float maximum = port.isToggled ? 1.0F : given(port.maximum, 1.0F);
    if (!(maximum > minimum))
        maximum = minimum + 1.0F;
    const float defaultValue = std::clamp(given(port.defaultValue, minimum), minimum, maximum);
    return { minimum, maximum, defaultValue };
}

} // namespace au::lv2
