// The bench heard end to end: its tone, and application A flipped between the tap and its direct
// path, measured at the emulated outputs in virtual time.
#include "support/ProbeFixture.h"
#include "support/SignalAnalysis.h"

#include <algorithm>
#include <random>

namespace olbrix::test {
namespace {

constexpr double kRate = MixWorld::kSampleRate;
constexpr float kAudible = 0.02f; // about 22 dB below A's level

// Per millisecond of listener time, whether A's tone is heard on each path.
struct PathTimeline {
    std::vector<bool> direct;
    std::vector<bool> bench;

    static std::vector<bool> audible(const std::vector<float>& samples)
    {
        std::vector<bool> on;
        for (std::size_t start = 0; start + 48 <= samples.size(); start += 48)
            on.push_back(peak(std::span(samples).subspan(start, 48)) > kAudible);
        return on;
    }
    int doubledMs() const
    {
        int count = 0;
        for (std::size_t i = 0; i < direct.size(); ++i)
            count += direct[i] && bench[i];
        return count;
    }
    int longestGapMs() const
    {
        int longest = 0, run = 0;
        for (std::size_t i = 0; i < direct.size(); ++i) {
            run = (direct[i] || bench[i]) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        return longest;
    }
};

class BenchRoad : public ProbeFixture {
protected:
    // A plays direct to the headphones, the bench plays to the speakers: each path is heard apart.
    void armA()
    {
        separateA();
        probe->setSelectedProcessID(world.appA);
        probe->armTap();
        ASSERT_TRUE(probe->tapArmed()) << probe->statusLine().toStdString();
    }
    double direct() const { return world.toneAt(world.headphones, MixWorld::kFrequencyA, 0.2); }
    double bench() const { return world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.2); }
    PathTimeline timeline(double seconds) const
    {
        return { PathTimeline::audible(world.heard(world.headphones, seconds)),
            PathTimeline::audible(world.heard(world.speakers, seconds)) };
    }
    void expectShownState()
    {
        if (probe->engaged()) {
            EXPECT_LT(direct(), 0.005) << "ENGAGED: A silenced at its own output";
            EXPECT_NEAR(bench(), MixWorld::kToneLevel, 0.015) << "ENGAGED: the bench carries A once";
        } else {
            EXPECT_NEAR(direct(), MixWorld::kToneLevel, 0.015) << "BYPASS: A plays direct";
            EXPECT_LT(bench(), 0.005) << "BYPASS: the bench is silent";
        }
    }

    static constexpr double kTolerance = 0.015;
};

struct ToneOutputCase {
    const char* name;
    std::uint32_t bufferFrames; // 0: the world's speakers (512-frame cycles, 6 ms presentation)
    double latencyBoundMs;
};

class BenchTone : public BenchRoad, public ::testing::WithParamInterface<ToneOutputCase> { };

// The ring holds a fresh 10 ms block at every reading and, before each device cycle, at least the
// cycle it feeds: with 512-frame cycles that alone is 10.7–20.7 ms; a 128-frame output stays
// under 15 ms.
TEST_P(BenchTone, PlaysAtTheDefaultOutputForAMinuteWithoutUnderruns)
{
    const ToneOutputCase c = GetParam();
    world.server().setProcessRunningOutput(world.appA, false);
    world.server().setProcessRunningOutput(world.appB, false);
    hal::ObjectID output = world.speakers;
    if (c.bufferFrames) {
        hal::DeviceDescription desc;
        desc.uid = "bench.monitors";
        desc.name = "Studio Monitors";
        desc.outputStreams = { 2 };
        desc.bufferFrames = c.bufferFrames;
        desc.latencyFrames = 48;
        desc.safetyOffsetFrames = 24;
        output = world.server().addDevice(desc);
        world.server().setDefaultOutputDevice(output);
    }
    probe->startSynthetic();
    ASSERT_TRUE(probe->isRunning()) << probe->statusLine().toStdString();
    EXPECT_EQ(
        probe->statusLine(), "Test tone through ring → engine → output. Flip A/B and listen for clicks.");

    double highestLatency = 0, lowestLatency = 1e9;
    int discontinuities = 0;
    for (int second = 0; second < 60; ++second) {
        for (int tick = 0; tick < 20; ++tick) {
            run(0.05, 0.05);
            highestLatency = std::max(highestLatency, probe->latencyMs());
            lowestLatency = std::min(lowestLatency, probe->latencyMs());
        }
        // The first second holds the tone's onset and the ring settling on the device's cycle.
        if (second > 0)
            discontinuities += countDiscontinuities(world.heard(output, 1.0));
    }
    RecordProperty("latency_ms_lowest", std::to_string(lowestLatency));
    RecordProperty("latency_ms_highest", std::to_string(highestLatency));
    EXPECT_LT(highestLatency, c.latencyBoundMs);
    EXPECT_EQ(probe->underruns(), 0u);
    EXPECT_EQ(discontinuities, 0);
    const auto heard = world.heard(output, 1.0);
    EXPECT_NEAR(estimateFrequency(heard, kRate), 1000.0, 0.5);
    EXPECT_NEAR(toneAmplitude(heard, kRate, 1000.0), 0.4, 0.005);
    EXPECT_NEAR(probe->peak(), 0.4f, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Outputs, BenchTone,
    ::testing::Values(
        ToneOutputCase { "LowLatencyOutput", 128, 15.0 }, ToneOutputCase { "Speakers", 0, 27.0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BenchRoad, ArmingAWhileEngagedSilencesItsOwnOutputAndTheBenchCarriesItOnce)
{
    // A and the bench on the same speakers, as a user has it: A is heard once, not twice.
    probe->setSelectedProcessID(world.appA);
    probe->armTap();
    ASSERT_TRUE(probe->tapArmed()) << probe->statusLine().toStdString();
    EXPECT_EQ(probe->statusLine(),
        "Tap armed (tap-only aggregate). ENGAGED silences the app directly; we re-emit.");
    run(1.0);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyB), MixWorld::kToneLevel, kTolerance)
        << "B plays on untouched";
    EXPECT_NEAR(probe->peak(), MixWorld::kToneLevel, 0.01f) << "the bench's output is A alone";

    // Apart, each path shows what it carries.
    world.server().setProcessOutputDevice(world.appA, world.headphones);
    run(0.5);
    expectShownState();
}

TEST_F(BenchRoad, FlippingToBypassAndBackNeitherDoublesNorDropsForLong)
{
    armA();
    run(1.0);
    expectShownState();

    probe->setEngaged(false);
    run(0.3);
    EXPECT_EQ(probe->statusLine(), "BYPASS (live property set): app plays direct, engine silent.");
    EXPECT_EQ(probe->lastFlipMethod(), "live property set");
    auto flip = timeline(0.35);
    EXPECT_LE(flip.doubledMs(), 10);
    EXPECT_LE(flip.longestGapMs(), 60);
    EXPECT_GT(flip.longestGapMs(), 20) << "the flip lies inside the window measured";
    expectShownState();

    probe->setEngaged(true);
    EXPECT_EQ(probe->statusLine(), "ENGAGED (live property set): app muted at the tap, engine re-emitting.");
    run(0.3);
    flip = timeline(0.35);
    EXPECT_LE(flip.doubledMs(), 10);
    EXPECT_LE(flip.longestGapMs(), 60);
    expectShownState();
}

TEST_F(BenchRoad, AFailedLiveSetFlipsByRecreatingTheTap)
{
    armA();
    run(0.5);
    hal::FaultRule rule;
    rule.call = hal::Call::setPropertyData;
    rule.selector = hal::kSelectorTapDescription;
    world.server().injectFault(rule);

    probe->setEngaged(false);
    run(0.3);
    EXPECT_EQ(probe->lastFlipMethod(), "tap recreate");
    EXPECT_EQ(probe->statusLine(), "BYPASS (tap recreate): app plays direct, engine silent.");
    run(0.3);
    expectShownState();

    probe->setEngaged(true);
    EXPECT_EQ(probe->statusLine(), "ENGAGED (tap recreate): app muted at the tap, engine re-emitting.");
    run(0.5);
    expectShownState();
    EXPECT_EQ(world.tapCount(), 1u) << "the old tap went with its recreation";
}

TEST_F(BenchRoad, AFlipTakenBackAtOnceLeavesNoStaleHalfBehind)
{
    armA();
    probe->setEngaged(false);
    run(0.3);
    expectShownState();

    // ENGAGED, then BYPASS again before the gate would open: the stale gate opening must not run,
    // or A would be heard twice once the tap lets it play direct.
    probe->setEngaged(true);
    run(0.01);
    probe->setEngaged(false);
    run(0.3);
    EXPECT_EQ(probe->statusLine(), "BYPASS (live property set): app plays direct, engine silent.");
    expectShownState();
    EXPECT_EQ(timeline(0.25).doubledMs(), 0);

    // BYPASS, then ENGAGED before the tap would let A play direct.
    probe->setEngaged(true);
    run(0.3);
    probe->setEngaged(false);
    run(0.02);
    probe->setEngaged(true);
    run(0.3);
    expectShownState();
    EXPECT_EQ(probe->statusLine(), "ENGAGED (live property set): app muted at the tap, engine re-emitting.");
}

class QuickFlips : public BenchRoad, public ::testing::WithParamInterface<unsigned> { };

TEST_P(QuickFlips, AlwaysEndInTheStateTheWindowShows)
{
    armA();
    run(0.5);
    std::mt19937 random(GetParam());
    std::uniform_int_distribution<int> waitMs(0, 60);
    std::bernoulli_distribution on(0.5);
    for (int flip = 0; flip < 16; ++flip) {
        probe->setEngaged(on(random));
        run(waitMs(random) / 1000.0);
    }
    run(0.4);
    SCOPED_TRACE(probe->engaged() ? "ENGAGED" : "BYPASS");
    expectShownState();
    EXPECT_TRUE(probe->statusLine().startsWith(probe->engaged() ? "ENGAGED (" : "BYPASS ("))
        << probe->statusLine().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, QuickFlips, ::testing::Range(1u, 13u));

} // namespace
} // namespace olbrix::test
