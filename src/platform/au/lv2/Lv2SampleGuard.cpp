/*
 * Checks a block sample by sample and returns the faults found as combined bits. Denormals are
 * zeroed one at a time, while a non-finite or runaway sample silences the whole block on every
 * channel.
 */
#include "platform/au/lv2/Lv2SampleGuard.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace au::lv2 {

std::uint32_t cleanBlock(float* const* planes, std::uint32_t channels, std::uint32_t frames) noexcept
{
    constexpr float kSmallestNormal = std::numeric_limits<float>::min();
    std::uint32_t found = kFaultNone;
    for (std::uint32_t c = 0; c < channels; ++c) {
        float* plane = planes[c];
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float sample = plane[i];
            // Tested first, since comparisons with NaN are false and would let it through the
            // tests below.
            if (!std::isfinite(sample)) {
                found |= kFaultNonFinite;
            } else if (std::fabs(sample) > kRunawayLimit) {
                found |= kFaultRunaway;
            } else if (sample != 0.0F && std::fabs(sample) < kSmallestNormal) {
                plane[i] = 0.0F;
                found |= kFaultDenormal;
            }
        }
    }
    // Waits until the full scan is done, so the result names every kind of fault in the block.
    if ((found & (kFaultNonFinite | kFaultRunaway)) != 0) {
        for (std::uint32_t c = 0; c < channels; ++c)
            std::memset(planes[c], 0, frames * sizeof(float));
    }
    return found;
}

} // namespace au::lv2
