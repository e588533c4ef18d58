/*
 * Checks which buffer's peak tapMeterPeak shows: with peaks 0, 0.5 and 0.2, index 1 gives 0.5 and
 * index 0 gives 0 although others are louder, an index outside the list falls back to the loudest,
 * and an empty list gives 0.
 */
#include "app/chain/MixMeter.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(MixMeter, TapPeakFollowsTheSelectedBuffer)
{
    const struct {
        std::vector<float> peaks;
        int selected;
        float shown;
    } cases[] = {
        { { 0.0f, 0.5f, 0.2f }, 1, 0.5f },
        { { 0.0f, 0.5f, 0.2f }, 0, 0.0f },
        { { 0.1f, 0.5f, 0.2f }, 3, 0.5f },
        { { 0.1f, 0.5f, 0.7f }, -1, 0.7f },
        { {}, 0, 0.0f },
    };
    for (const auto& c : cases) {
        ProcessTapSession::IOStats stats;
        stats.bufferPeaks = c.peaks;
        stats.selectedBufferIndex = c.selected;
        EXPECT_EQ(tapMeterPeak(stats), c.shown) << "selected " << c.selected;
    }
}

} // namespace
} // namespace olbrix
