#include "audio/RingRateMatcher.h"

#include "support/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>

using namespace olbrix;
using namespace olbrix::test;

namespace {

constexpr double kMatcherRate = 48000.0;
constexpr double kTone = 1000.0;
constexpr double kLevel = 0.25;

// Two clocks and a ring between them, without a server: a producer writes blocks of a 1 kHz tone
// on its clock, stamped with their capture time; the matcher renders the output's cycles on the
// other clock. Times are nanoseconds on one host clock. The producer's tone is a function of its
// frame count, so the output is the tone itself when the matcher neither drops nor repeats.
class TwoClocks {
public:
    struct Setup {
        double producerPPM = 0;
        double outputPPM = 0;
        std::int64_t producerBlock = 512;
        std::int64_t outputCycle = 512;
        double outputPhase = 0.37; // of an output cycle, where the output starts against the producer
        bool handOverAfterCapture = false; // a hardware producer: a block is handed over at its end
        bool stamped = true;
        bool timedOutput = true;
        // The clocks the producer stamps and the output reads on (0: not known); equal and not 0,
        // the producer is on the output's clock.
        std::uint32_t producerClock = 0;
        std::uint32_t outputClock = 0;
        // When a block and an output cycle fall at one moment, the output goes first every this
        // many times (0: never).
        int outputFirstEvery = 0;
        // The producer plays noise (a function of its frame count) instead of the tone.
        bool noise = false;
    };

    explicit TwoClocks(Setup setup)
        : m_setup(setup)
        , m_ring(std::make_shared<AudioRingBuffer>(32768, 2))
        , m_matcher(m_ring, RingRateMatcher::Setup { kMatcherRate, 2, 4096 })
        , m_block(std::size_t(setup.producerBlock * 2))
        , m_left(std::size_t(setup.outputCycle))
        , m_right(std::size_t(setup.outputCycle))
    {
        m_matcher.restart(setup.outputCycle, setup.outputClock);
        m_nextOutput += setup.outputPhase * outputPeriod();
    }

    // What the producer plays at frame n.
    float sample(std::int64_t n) const
    {
        if (m_setup.noise) {
            auto x = std::uint64_t(n) * 0x9E3779B97F4A7C15ull;
            x ^= x >> 29;
            return float(double(x % 20001) / 10000.0 - 1.0) * 0.5f;
        }
        return float(kLevel * std::sin(2.0 * std::numbers::pi * kTone * double(n) / kMatcherRate));
    }

    double producerPeriod() const { return double(m_setup.producerBlock) * 1e9 / producerRate(); }
    double outputPeriod() const { return double(m_setup.outputCycle) * 1e9 / outputRate(); }
    double producerRate() const { return kMatcherRate * (1.0 + m_setup.producerPPM * 1e-6); }
    double outputRate() const { return kMatcherRate * (1.0 + m_setup.outputPPM * 1e-6); }

    // Runs both clocks for `seconds`, calling `onCycle` after each output cycle.
    void run(double seconds, const std::function<void()>& onCycle = {})
    {
        const double end = m_now + seconds * 1e9;
        while (std::min(m_nextBlock, m_nextOutput) < end) {
            bool produceFirst = m_nextBlock <= m_nextOutput;
            if (m_nextBlock == m_nextOutput && m_setup.outputFirstEvery > 0)
                produceFirst = ++m_ties % m_setup.outputFirstEvery != 0;
            if (produceFirst) {
                m_now = m_nextBlock;
                if (m_producing)
                    produce();
                m_nextBlock += producerPeriod();
            } else {
                m_now = m_nextOutput;
                if (m_skipOutputs > 0) {
                    --m_skipOutputs;
                    m_heard.insert(m_heard.end(), std::size_t(m_setup.outputCycle), 0.0f);
                } else {
                    render();
                }
                m_nextOutput += outputPeriod();
                if (onCycle)
                    onCycle();
            }
        }
        m_now = end;
    }

    // A producer rate change in place, from now on (phase kept).
    void setProducerPPM(double ppm) { m_setup.producerPPM = ppm; }
    // Both sides' cycles change at once, from now on (a graph's cycle on one clock).
    void setCycles(std::int64_t frames)
    {
        m_setup.producerBlock = frames;
        m_setup.outputCycle = frames;
        m_block.resize(std::size_t(frames * 2));
        m_left.resize(std::size_t(frames));
        m_right.resize(std::size_t(frames));
    }
    void setProducing(bool on) { m_producing = on; }
    // From now on the output goes first at every this many ties (0: never; 1: always).
    void setOutputFirstEvery(int every)
    {
        m_setup.outputFirstEvery = every;
        m_ties = 0;
    }
    // The output misses its next `cycles` cycles (heard as silence), the producer runs on.
    void skipOutputCycles(int cycles) { m_skipOutputs = cycles; }

    RingRateMatcher& matcher() { return m_matcher; }
    AudioRingBuffer& ring() { return *m_ring; }
    std::vector<float>& heard() { return m_heard; }
    // Frames the producer wrote, and the time of the next output cycle.
    std::int64_t produced() const { return m_producedFrames; }

private:
    void produce()
    {
        for (std::int64_t i = 0; i < m_setup.producerBlock; ++i)
            m_block[std::size_t(2 * i)] = m_block[std::size_t(2 * i + 1)] = sample(m_producedFrames + i);
        // Handed over now; captured from now on, or (hardware) over the block that just ended.
        const double captured = m_setup.handOverAfterCapture ? m_now - producerPeriod() : m_now;
        const BlockTime time { std::uint64_t(std::llround(captured)), std::uint64_t(std::llround(m_now)),
            m_setup.producerClock };
        if (m_setup.stamped)
            m_ring->write(m_block.data(), m_setup.producerBlock, time);
        else
            m_ring->write(m_block.data(), m_setup.producerBlock);
        m_producedFrames += m_setup.producerBlock;
    }

    void render()
    {
        float* planes[2] = { m_left.data(), m_right.data() };
        m_matcher.render(planes, 2, m_setup.outputCycle,
            m_setup.timedOutput ? std::uint64_t(std::llround(m_now)) : RingRateMatcher::kNoTime);
        m_heard.insert(m_heard.end(), m_left.begin(), m_left.end());
    }

    Setup m_setup;
    std::shared_ptr<AudioRingBuffer> m_ring;
    RingRateMatcher m_matcher;
    std::vector<float> m_block;
    std::vector<float> m_left;
    std::vector<float> m_right;
    std::vector<float> m_heard;
    double m_now = 1e9; // host clocks do not start at 0
    double m_nextBlock = 1e9;
    double m_nextOutput = 1e9;
    std::int64_t m_producedFrames = 0;
    bool m_producing = true;
    int m_ties = 0;
    int m_skipOutputs = 0;
};

// The last `seconds` heard.
std::span<const float> lastSeconds(const std::vector<float>& heard, double seconds)
{
    const auto n = std::min(heard.size(), std::size_t(seconds * kMatcherRate));
    return { heard.data() + heard.size() - n, n };
}

} // namespace

// Whatever the two clocks do, the delay settles on the target, the output plays every frame once
// (no drop-out, no repeat) and the tone stays clean while the loop corrects.
TEST(RingRateMatcher, HoldsTheTargetDelayAcrossClockOffsets)
{
    for (const double ppm : { 0.0, 35.0, -20.0, 100.0, -200.0, 200.0 }) {
        SCOPED_TRACE(ppm);
        TwoClocks clocks({ .producerPPM = ppm });
        double worstLate = 0;
        clocks.run(20.0);
        const std::int64_t target = clocks.matcher().targetFrames();
        EXPECT_EQ(target, 512 + clocks.matcher().lookAheadFrames() + RingRateMatcher::kHeadroomFrames);
        clocks.run(
            60.0, [&] { worstLate = std::max(worstLate, std::fabs(clocks.matcher().delayErrorFrames())); });
        EXPECT_LT(worstLate, 0.5) << "the delay stays on the target once settled";
        // The resampler's ratio moves in steps of about 1 ppm.
        EXPECT_NEAR(clocks.matcher().correction() * 1e6, ppm, 1.5);
        EXPECT_EQ(clocks.matcher().underruns(), 0u);
        EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
        const auto heard = lastSeconds(clocks.heard(), 79.0);
        EXPECT_EQ(countSineDiscontinuities(heard, kMatcherRate, kTone), 0);
        EXPECT_GE(toneErrorDb(heard, kMatcherRate, kTone), 80.0);
    }
}

// A 100 ppm step in the producer's clock: the loop settles again within a few seconds, with the
// tone's error at least 80 dB below it all the way.
TEST(RingRateMatcher, SettlesAfterAHundredPpmStepWithoutAnAudibleStep)
{
    TwoClocks clocks({});
    clocks.run(30.0);
    ASSERT_LT(std::fabs(clocks.matcher().delayErrorFrames()), 0.05);
    const std::size_t before = clocks.heard().size();
    clocks.setProducerPPM(100.0);
    double t = 0;
    double settled = 0;
    double worst = 0;
    clocks.run(30.0, [&] {
        t += 512.0 / kMatcherRate;
        const double error = std::fabs(clocks.matcher().delayErrorFrames());
        worst = std::max(worst, error);
        if (error > 0.5)
            settled = t;
    });
    std::span<const float> after(clocks.heard().data() + before, clocks.heard().size() - before);
    const double purity = toneErrorDb(after, kMatcherRate, kTone);
    std::printf("[ loop ] 100 ppm step: settled within ±0.5 frame after %.2f s (largest error %.2f frames), "
                "tone error %.1f dB below the tone\n",
        settled, worst, purity);
    EXPECT_LT(settled, 10.0);
    EXPECT_LT(worst, double(RingRateMatcher::kHeadroomFrames));
    EXPECT_GE(purity, 80.0);
    EXPECT_EQ(countSineDiscontinuities(after, kMatcherRate, kTone), 0);
    EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
}

// The target does not depend on where in its cycle the output started: the delay is measured in
// time, not by the fill a cycle happens to find.
TEST(RingRateMatcher, TheDelayDoesNotDependOnTheStartingPhase)
{
    std::optional<double> first;
    for (int k = 0; k < 8; ++k) {
        TwoClocks clocks({ .outputPhase = k / 8.0 });
        clocks.run(10.0);
        // The tone's phase in the output at one moment of the output's clock (9 s after the
        // producer started) tells which producer frame plays then.
        const auto at = std::size_t(9.0 * kMatcherRate) - std::size_t(k * 64);
        const std::span<const float> heard(clocks.heard().data() + at, 4800);
        const double w = 2.0 * std::numbers::pi * kTone / kMatcherRate;
        double re = 0;
        double im = 0;
        for (std::size_t n = 0; n < heard.size(); ++n) {
            re += heard[n] * std::cos(w * double(n));
            im += heard[n] * std::sin(w * double(n));
        }
        const double phase = std::atan2(re, im); // of the window's first sample
        if (!first)
            first = phase;
        const double apart = std::remainder(phase - *first, 2.0 * std::numbers::pi) / w;
        EXPECT_NEAR(apart, 0.0, 0.5) << "phase " << k;
    }
}

// A producer that hands a block over only once it has captured it stands one block behind its
// stamps: the target grows by that block, and nothing runs short.
TEST(RingRateMatcher, APastStampedProducerAddsItsBlockToTheTarget)
{
    TwoClocks clocks(
        { .producerPPM = 150, .producerBlock = 1024, .outputCycle = 256, .handOverAfterCapture = true });
    clocks.run(40.0);
    EXPECT_EQ(clocks.matcher().targetFrames(),
        1024 + 256 + clocks.matcher().lookAheadFrames() + RingRateMatcher::kHeadroomFrames);
    EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
    EXPECT_EQ(countSineDiscontinuities(lastSeconds(clocks.heard(), 39.0), kMatcherRate, kTone), 0);
}

// Without stamps or without the output's time the loop holds the fill it finds: the ring stays in
// its window and nothing runs short, though the delay is only known to a block.
TEST(RingRateMatcher, WithoutTimeTheFillIsHeld)
{
    for (const bool stamped : { false, true }) {
        TwoClocks clocks({ .producerPPM = -200, .stamped = stamped, .timedOutput = stamped ? false : true });
        clocks.run(60.0);
        EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
        EXPECT_EQ(clocks.matcher().underruns(), 0u);
        EXPECT_LT(clocks.ring().fillLevelFrames(), 2 * 512 + 64);
        EXPECT_EQ(countSineDiscontinuities(lastSeconds(clocks.heard(), 59.0), kMatcherRate, kTone), 0);
    }
}

// Cycles before the producer's first block lost nothing: an input that starts late (its first block
// a whole device buffer after the output's first cycle) is no underrun.
TEST(RingRateMatcher, CountsNoUnderrunBeforeTheFirstBlock)
{
    TwoClocks clocks({});
    clocks.setProducing(false);
    clocks.run(0.2);
    EXPECT_EQ(clocks.matcher().underruns(), 0u);
    EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
    clocks.setProducing(true);
    clocks.run(1.0);
    EXPECT_TRUE(clocks.matcher().isPlaying());
    EXPECT_EQ(clocks.matcher().underruns(), 0u);
}

// A cycle that finds the ring empty counts one underrun; a cycle that plays some audio and runs
// short counts the frames of silence it padded, and the audio is placed at the target again.
TEST(RingRateMatcher, CountsUnderrunsAndShortReads)
{
    TwoClocks clocks({});
    clocks.run(0.1);
    clocks.matcher().resetCounters();
    clocks.run(1.0);
    ASSERT_TRUE(clocks.matcher().isPlaying());
    EXPECT_EQ(clocks.matcher().underruns(), 0u);

    clocks.setProducing(false);
    clocks.run(0.1);
    EXPECT_GT(clocks.matcher().shortReadFrames(), 0u) << "the last audio ran short";
    EXPECT_LT(clocks.matcher().shortReadFrames(), 512u);
    const auto shortFrames = clocks.matcher().shortReadFrames();
    const auto underruns = clocks.matcher().underruns();
    EXPECT_GE(underruns, 7u) << "every cycle after that found the ring empty";
    clocks.run(0.1);
    EXPECT_EQ(clocks.matcher().shortReadFrames(), shortFrames);
    EXPECT_GE(clocks.matcher().underruns(), underruns + 9);

    clocks.setProducing(true);
    clocks.run(2.0);
    EXPECT_TRUE(clocks.matcher().isPlaying());
    EXPECT_LT(std::fabs(clocks.matcher().delayErrorFrames()), 0.5) << "placed at the target again";
}

namespace {

// Where in the producer's frames the heard frame `at` comes from, when what is heard from there on
// is the producer's noise frame for frame; none when the matcher changed or dropped anything.
std::optional<std::int64_t> sourceOf(TwoClocks& clocks, std::size_t at)
{
    const auto& heard = clocks.heard();
    for (std::int64_t n = 0; n < clocks.produced(); ++n) {
        bool same = true;
        for (std::size_t k = 0; same && k < 16; ++k)
            same = heard[at + k] == clocks.sample(n + std::int64_t(k));
        if (same)
            return n;
    }
    return std::nullopt;
}

// Every frame heard from `from` on is the producer's, unchanged, at one fixed distance.
bool bitExactFrom(TwoClocks& clocks, std::size_t from)
{
    const auto source = sourceOf(clocks, from);
    if (!source)
        return false;
    const auto& heard = clocks.heard();
    for (std::size_t k = from; k < heard.size(); ++k) {
        if (heard[k] != clocks.sample(*source + std::int64_t(k - from)))
            return false;
    }
    return true;
}

} // namespace

// On one clock the edge is a delay line: every frame comes out as it went in, at the least delay
// that never runs short: none when the producer's block for a cycle comes before the output's
// cycle, one cycle when it comes after (or at another phase).
TEST(RingRateMatcher, OnTheOutputsClockTheEdgeIsBitExactAtTheLeastDelay)
{
    struct Case {
        const char* name;
        double phase;
        int outputFirstEvery;
        std::int64_t target;
    };
    for (const Case& c : { Case { "the producer's block first", 0.0, 0, 0 },
             Case { "the output's cycle first", 0.0, 1, 512 }, Case { "at another phase", 0.37, 0, 512 } }) {
        SCOPED_TRACE(c.name);
        TwoClocks clocks({ .outputPhase = c.phase,
            .producerClock = 7,
            .outputClock = 7,
            .outputFirstEvery = c.outputFirstEvery,
            .noise = true });
        clocks.run(2.0);
        EXPECT_TRUE(clocks.matcher().isSameClock());
        EXPECT_EQ(clocks.matcher().targetFrames(), c.target);
        EXPECT_EQ(clocks.matcher().correction(), 0.0);
        EXPECT_TRUE(bitExactFrom(clocks, std::size_t(0.5 * kMatcherRate)));
        EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
    }
}

// A click comes out sample for sample: one frame at its height, silence around it.
TEST(RingRateMatcher, OnTheOutputsClockAClickComesOutSampleForSample)
{
    auto ring = std::make_shared<AudioRingBuffer>(4096, 2);
    RingRateMatcher matcher(ring, { kMatcherRate, 2, 4096 });
    matcher.restart(512, 3);
    std::vector<float> block(1024, 0.0f);
    std::vector<float> left(512);
    std::vector<float> right(512);
    std::vector<float> heard;
    for (int cycle = 0; cycle < 40; ++cycle) {
        std::fill(block.begin(), block.end(), 0.0f);
        if (cycle == 20) {
            block[2 * 100] = 0.3f;
            block[2 * 100 + 1] = -0.3f;
        }
        const auto time = std::uint64_t(1'000'000'000) + std::uint64_t(cycle) * 10'666'667;
        ring->write(block.data(), 512, { time, time, 3 });
        float* planes[2] = { left.data(), right.data() };
        matcher.render(planes, 2, 512, time);
        heard.insert(heard.end(), left.begin(), left.end());
        EXPECT_EQ(std::count(right.begin(), right.end(), -0.3f), cycle == 20 ? 1 : 0);
    }
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.3f), 1);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](float x) { return x != 0.0f; }), 1);
    EXPECT_EQ(heard[20 * 512 + 100], 0.3f) << "no delay: the block of each cycle came before it";
}

// A producer that comes after the output's cycle for a stretch (a loaded machine) is met a cycle
// later, with one cycle lost when it first comes late; once it is on time again for a while the
// delay goes by itself, crossfaded: no step in the tone, nothing short, and frame for frame after.
TEST(RingRateMatcher, AProducerLateForAStretchIsMetAtNoDelayAgainOnceOnTime)
{
    for (const std::int64_t cycle : { 64, 256, 1024 }) {
        SCOPED_TRACE(cycle);
        TwoClocks clocks({ .producerBlock = cycle,
            .outputCycle = cycle,
            .outputPhase = 0.0,
            .producerClock = 7,
            .outputClock = 7 });
        clocks.run(0.5);
        ASSERT_EQ(clocks.matcher().targetFrames(), 0);
        clocks.setOutputFirstEvery(1);
        clocks.run(0.5);
        EXPECT_EQ(clocks.matcher().targetFrames(), cycle) << "met a cycle later while late";
        EXPECT_EQ(
            clocks.matcher().underruns() + clocks.matcher().shortReadFrames() / std::uint64_t(cycle), 1u)
            << "one cycle lost";
        clocks.matcher().resetCounters();
        const std::size_t onTime = clocks.heard().size();
        clocks.setOutputFirstEvery(0);
        double returned = -1;
        double t = 0;
        clocks.run(3.0, [&] {
            t += double(cycle) / kMatcherRate;
            if (returned < 0 && clocks.matcher().targetFrames() == 0)
                returned = t;
        });
        EXPECT_GE(returned, RingRateMatcher::kOnTimeSeconds - 0.01);
        EXPECT_LE(returned, RingRateMatcher::kOnTimeSeconds + 0.05);
        EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
        EXPECT_EQ(clocks.matcher().underruns(), 0u);
        const std::span<const float> after(clocks.heard().data() + onTime, clocks.heard().size() - onTime);
        // The tone's own largest step, and a little for the crossfade's slope.
        const double toneStep = 2.0 * kLevel * std::sin(std::numbers::pi * kTone / kMatcherRate);
        EXPECT_LE(largestStep(after), 1.15 * toneStep);
        // Crossfaded over the whole 4 ms, the change-over leaves the tone's course by less than a
        // break does; over a 64-frame cycle it bends it faster, so only what follows is checked.
        const auto at = cycle > 64
            ? onTime
            : onTime + std::size_t((RingRateMatcher::kOnTimeSeconds + 0.1) * kMatcherRate);
        const std::span<const float> settled(clocks.heard().data() + at, clocks.heard().size() - at);
        EXPECT_EQ(countSineDiscontinuities(settled, kMatcherRate, kTone), 0);
    }
}

// What comes out after the return is the producer's audio frame for frame at no delay.
TEST(RingRateMatcher, AfterTheReturnTheEdgeIsBitExactAtNoDelay)
{
    TwoClocks clocks(
        { .outputPhase = 0.0, .producerClock = 7, .outputClock = 7, .outputFirstEvery = 1, .noise = true });
    clocks.run(0.5);
    ASSERT_EQ(clocks.matcher().targetFrames(), 512);
    // Both clocks started at one moment: heard frame k is the producer's frame k less the delay.
    const std::size_t held = clocks.heard().size() - 1024;
    EXPECT_EQ(*sourceOf(clocks, held), std::int64_t(held) - 512);
    clocks.setOutputFirstEvery(0);
    clocks.run(RingRateMatcher::kOnTimeSeconds + 0.2);
    ASSERT_EQ(clocks.matcher().targetFrames(), 0);
    const std::size_t from = clocks.heard().size();
    clocks.run(0.5);
    ASSERT_TRUE(bitExactFrom(clocks, from));
    EXPECT_EQ(*sourceOf(clocks, from), std::int64_t(from));
}

// A producer that comes late now and then (every 97th cycle, about a second) would break the sound
// at each return: after a return it cuts short, the next waits twice as long, so it settles at a
// cycle's delay after four lost cycles (at 0.25, 0.5 and 1 s of waiting) and plays on without another.
TEST(RingRateMatcher, AProducerLateNowAndThenSettlesAtACyclesDelay)
{
    TwoClocks clocks(
        { .outputPhase = 0.0, .producerClock = 7, .outputClock = 7, .outputFirstEvery = 97, .noise = true });
    clocks.run(1.0);
    EXPECT_EQ(clocks.matcher().targetFrames(), 0) << "not yet come late";
    clocks.run(9.0);
    EXPECT_EQ(clocks.matcher().targetFrames(), 512);
    EXPECT_EQ(clocks.matcher().underruns(), 4u);
    EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
    const std::size_t settled = clocks.heard().size();
    clocks.matcher().resetCounters();
    clocks.run(60.0);
    EXPECT_EQ(clocks.matcher().targetFrames(), 512);
    EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
    EXPECT_EQ(clocks.matcher().underruns(), 0u);
    EXPECT_TRUE(bitExactFrom(clocks, settled));
}

// The output misses a cycle the producer runs: the ring then holds a cycle more than the delay, and
// the audio is placed again at the delay it had, rather than a cycle later for good.
TEST(RingRateMatcher, OnTheOutputsClockAMissedOutputCycleDoesNotAddToTheDelay)
{
    for (const int outputFirstEvery : { 0, 1 }) {
        SCOPED_TRACE(outputFirstEvery == 0 ? "the producer's block first" : "the output's cycle first");
        TwoClocks clocks({ .outputPhase = 0.0,
            .producerClock = 7,
            .outputClock = 7,
            .outputFirstEvery = outputFirstEvery,
            .noise = true });
        clocks.run(0.5);
        const std::size_t before = clocks.heard().size() - 1024;
        const auto sourceBefore = sourceOf(clocks, before);
        ASSERT_TRUE(sourceBefore);
        const std::int64_t target = clocks.matcher().targetFrames();
        clocks.skipOutputCycles(1);
        clocks.run(0.5);
        EXPECT_EQ(clocks.matcher().targetFrames(), target);
        const std::size_t after = clocks.heard().size() - 1024;
        ASSERT_TRUE(bitExactFrom(clocks, after));
        EXPECT_EQ(std::int64_t(after) - *sourceOf(clocks, after), std::int64_t(before) - *sourceBefore)
            << "heard as late as before";
    }
}

// Output cycles missed now and then (a loaded machine, every 0.1 s) while a producer held a cycle
// back is on time again: each miss goes on from where the audio stood with a crossfade, not a fade
// from silence, and the held cycle still goes within the on-time wait (a miss is no late producer).
TEST(RingRateMatcher, MissedOutputCyclesNeitherFadeFromSilenceNorKeepTheHeldCycle)
{
    for (const std::int64_t cycle : { 64, 256 }) {
        SCOPED_TRACE(cycle);
        TwoClocks clocks({ .producerBlock = cycle,
            .outputCycle = cycle,
            .outputPhase = 0.0,
            .producerClock = 7,
            .outputClock = 7,
            .outputFirstEvery = 1 });
        clocks.run(0.5);
        ASSERT_EQ(clocks.matcher().targetFrames(), cycle) << "held while late";
        clocks.setOutputFirstEvery(0);
        clocks.matcher().resetCounters();
        double returned = -1;
        double t = 0;
        float quietest = kLevel; // the loudest frame of the first 48 after each miss, the least
        for (int miss = 0; miss < 10; ++miss) {
            const std::size_t gapEnd = clocks.heard().size() + std::size_t(cycle);
            clocks.skipOutputCycles(1);
            clocks.run(0.1, [&] {
                t += double(cycle) / kMatcherRate;
                if (returned < 0 && clocks.matcher().targetFrames() == 0)
                    returned = t;
            });
            const auto after = std::span<const float>(clocks.heard()).subspan(gapEnd, 48);
            quietest = std::min(quietest,
                std::abs(*std::max_element(
                    after.begin(), after.end(), [](float a, float b) { return std::abs(a) < std::abs(b); })));
        }
        EXPECT_GE(quietest, 0.6f * kLevel) << "a miss fades the audio in from silence";
        EXPECT_GT(returned, 0.0) << "the held cycle stays";
        EXPECT_LE(returned, RingRateMatcher::kOnTimeSeconds + 0.15);
        EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
        EXPECT_EQ(clocks.matcher().targetFrames(), 0);
    }
}

// The graph's cycle changes from 256 to 1024 frames and back: the audio is placed again for the new
// cycle at once, with no cycle running short, and the delay is the least for the new cycle.
TEST(RingRateMatcher, OnTheOutputsClockACycleChangeIsFollowedWithoutShortReads)
{
    for (const int outputFirstEvery : { 0, 1 }) {
        SCOPED_TRACE(outputFirstEvery == 0 ? "the producer's block first" : "the output's cycle first");
        TwoClocks clocks({ .producerBlock = 256,
            .outputCycle = 256,
            .outputPhase = 0.0,
            .producerClock = 7,
            .outputClock = 7,
            .outputFirstEvery = outputFirstEvery,
            .noise = true });
        clocks.run(1.0);
        clocks.matcher().resetCounters();
        for (const std::int64_t frames : { 1024, 256 }) {
            clocks.setCycles(frames);
            clocks.run(1.0);
            EXPECT_EQ(clocks.matcher().targetFrames(), outputFirstEvery == 0 ? 0 : frames);
            EXPECT_EQ(clocks.matcher().shortReadFrames(), 0u);
            EXPECT_EQ(clocks.matcher().underruns(), 0u);
            const std::size_t after = clocks.heard().size();
            clocks.run(1.0);
            EXPECT_TRUE(bitExactFrom(clocks, after));
        }
    }
}

// Placed audio fades in over 4 ms, linearly: a steady level comes in as a ramp from its first frame.
TEST(RingRateMatcher, PlacedAudioFadesIn)
{
    for (const std::uint32_t outputClock : { 7u, 0u }) {
        SCOPED_TRACE(outputClock ? "on the output's clock" : "resampled");
        auto ring = std::make_shared<AudioRingBuffer>(8192, 2);
        RingRateMatcher matcher(ring, { kMatcherRate, 2, 4096 });
        matcher.restart(512, outputClock);
        std::vector<float> block(1024, 0.5f);
        std::vector<float> left(512);
        std::vector<float> right(512);
        std::vector<float> heard;
        for (int cycle = 0; cycle < 8; ++cycle) {
            const auto time = std::uint64_t(1'000'000'000) + std::uint64_t(cycle) * 10'666'667;
            ring->write(block.data(), 512, { time, time, 7 });
            float* planes[2] = { left.data(), right.data() };
            matcher.render(planes, 2, 512, time);
            heard.insert(heard.end(), left.begin(), left.end());
        }
        const auto first = std::find_if(heard.begin(), heard.end(), [](float x) { return x != 0.0f; });
        ASSERT_NE(first, heard.end());
        const auto fade = std::size_t(std::llround(kMatcherRate * RingRateMatcher::kFadeInSeconds));
        ASSERT_LE(std::size_t(first - heard.begin()) + fade + 64, heard.size());
        double largestStep = 0;
        for (std::size_t k = 1; k < fade + 64; ++k)
            largestStep = std::max(largestStep, double(std::fabs(first[long(k)] - first[long(k) - 1])));
        EXPECT_LE(largestStep, 0.5 / double(fade) + 1e-3) << "no step bigger than the ramp's";
        EXPECT_NEAR(first[long(fade) + 32], 0.5f, 1e-3);
        if (outputClock) {
            EXPECT_FLOAT_EQ(first[0], 0.5f / float(fade));
        }
    }
}
