#include "ClockWorld.h"
#include "support/BuiltInEffects.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

namespace {

constexpr double kBefore = 0.5;
constexpr double kEngaged = 0.4;
constexpr double kAfter = 0.3;

// What the speakers play around an engage at `phase` eighths of their cycle and a disengage at
// another phase `kEngaged` seconds later; with `engage` false the application plays direct
// throughout (the same world, the same moments). Left channel, from before the engage to the end.
std::vector<float> aroundEngage(int phase, bool engage, const hal::SignalDescription& signal,
    const std::vector<MasterChainEngine::Unit>& inserts = {})
{
    ClockWorld world;
    world.server().setProcessSignal(world.app, signal);
    const double step = 512.0 / 8.0 / ClockWorld::kRate;
    world.advance(kBefore + double(phase) * step);
    if (engage) {
        world.routing->addDestination(ClockWorld::kMain);
        world.main().setUnits(inserts);
        world.engage({ ClockWorld::kSpeakers });
    }
    world.advance(kEngaged + double((phase * 3) % 8) * step);
    if (engage)
        world.disengage();
    world.advance(kAfter);
    const double heard = kEngaged + kAfter + 8 * step + 0.1;
    return world.heard(world.device(ClockWorld::kSpeakers), heard);
}

// The longest silence in `heard`: a run of frames below -80 dBFS. A tone passes that close to zero
// for a single frame at most, so a run of one is a zero crossing and counts as none.
std::size_t longestGap(const std::vector<float>& heard)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const float sample : heard) {
        run = std::fabs(sample) < 1e-4f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest > 1 ? longest : 0;
}

double largestStep(const std::vector<float>& heard)
{
    double largest = 0;
    for (std::size_t i = 1; i < heard.size(); ++i)
        largest = std::max(largest, double(std::fabs(heard[i] - heard[i - 1])));
    return largest;
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, double(std::fabs(a[i] - b[i])));
    return largest;
}

} // namespace

// Engage and disengage at eight phases of the output's cycle, the mix on the output the
// application plays to: nothing falls silent and no sample steps further than the tone does on its
// own, because the application's own sound at its output fades out as the mix fades in, over 4 ms
// from the same frame, and comes back in the cycle after the mix played its last.
TEST(MixEngage, EngageAndDisengageCrossfadeWithoutAGapOrAStepAtEveryPhase)
{
    std::size_t worstGap = 0;
    double worstStep = 0;
    double directStep = 0;
    double worstDifference = 0;
    for (int phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        const auto direct = aroundEngage(phase, false, ClockWorld::tone());
        const auto mixed = aroundEngage(phase, true, ClockWorld::tone());
        ASSERT_EQ(mixed.size(), direct.size());
        worstGap = std::max(worstGap, longestGap(mixed));
        worstStep = std::max(worstStep, largestStep(mixed));
        directStep = std::max(directStep, largestStep(direct));
        worstDifference = std::max(worstDifference, largestDifference(mixed, direct));
    }
    std::printf(
        "[ engage ] 8 phases on the speakers: longest gap %zu frames, largest step %.5f (the tone's own "
        "%.5f), largest difference from the direct sound %.2g\n",
        worstGap, worstStep, directStep, worstDifference);
    EXPECT_EQ(worstGap, 0u);
    EXPECT_LE(worstStep, directStep * 1.01);
}

// On one clock the mix road is transparent: noise through the tap, the edge and Main comes out at
// the speakers sample for sample as the application plays it direct, the crossfade apart.
TEST(MixEngage, OnTheOutputsClockTheMixIsHeardSampleForSampleAsTheDirectSound)
{
    const hal::NoiseSignal noise { 0.25, 17 };
    const auto direct = aroundEngage(3, false, noise);
    const auto mixed = aroundEngage(3, true, noise);
    ASSERT_EQ(mixed.size(), direct.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i)
        differing += mixed[i] != direct[i] ? 1 : 0;
    std::printf("[ engage ] noise on the speakers: %zu of %zu frames differ from the direct sound\n",
        differing, mixed.size());
    // Only frames of the 4 ms crossfade, where two roads of one sound are summed, may round apart.
    EXPECT_LE(differing, std::size_t(std::llround(ClockWorld::kRate * RingRateMatcher::kFadeInSeconds)));
    EXPECT_LE(largestDifference(mixed, direct), 1e-6);
}

// With an insert that changes the sound the engage still crossfades, from the direct sound to the
// mix's, without a step beyond the tone's own.
TEST(MixEngage, EngageCrossfadesIntoAProcessedMix)
{
    double worstStep = 0;
    double directStep = 0;
    std::size_t worstGap = 0;
    for (int phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        auto trim = trimNode(-6.0f);
        ASSERT_TRUE(trim);
        ClockWorld world;
        const double step = 512.0 / 8.0 / ClockWorld::kRate;
        world.advance(kBefore + double(phase) * step);
        world.routing->addDestination(ClockWorld::kMain);
        world.main().setUnits({ trim });
        world.engage({ ClockWorld::kSpeakers });
        world.advance(kEngaged);
        const auto heard = world.heard(world.device(ClockWorld::kSpeakers), kEngaged + 0.05);
        worstStep = std::max(worstStep, largestStep(heard));
        worstGap = std::max(worstGap, longestGap(heard));
        directStep
            = std::max(directStep, 2.0 * M_PI * ClockWorld::kTone / ClockWorld::kRate * ClockWorld::kLevel);
    }
    std::printf(
        "[ engage ] into a -6 dB trim at 8 phases: longest gap %zu frames, largest step %.5f (the direct "
        "tone's own %.5f)\n",
        worstGap, worstStep, directStep);
    EXPECT_EQ(worstGap, 0u);
    EXPECT_LE(worstStep, directStep * 1.01);
}
