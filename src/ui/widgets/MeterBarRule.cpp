#include "ui/widgets/MeterBarRule.h"

#include <algorithm>

namespace olbrix {

MeterBarFill meterBarFill(float level, double width)
{
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    // A NaN level draws no bar rather than a garbage width.
    const double fraction = clamped == clamped ? static_cast<double>(clamped) : 0.0;
    return { width * fraction, level > 0.9f };
}

} // namespace olbrix
