/*
 * Plays an application through a running mix, changes the mix in one way per test case, and
 * searches what the speakers played for the moment the change is heard. Each case names an edit, a
 * tone to follow and the level that tone must reach. The test slides a short window over the
 * recorded sound, finds the first place where the level fits, and requires it to hold to the end.
 * The edit must come after the mix has run for a while, because the recording also reaches back
 * before it.
 */
#include "RoutingWorld.h"
#include "support/BuiltInEffects.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace olbrix;
using namespace olbrix::test;

namespace {

// At 48 kHz, 240 frames hold 5 periods of 1000 Hz and 3 of 600 Hz, so neither tone leaks into the
// other's measured level. A different length or tone must keep both counts whole.
constexpr std::size_t kWindow = 240; // whole periods of both tones (5 ms)
constexpr std::size_t kHop = 16;
constexpr std::size_t kEditCycle = 512; // the speakers' buffer
constexpr std::size_t kEditHeardDelay = 120; // the speakers' latency and safety offset

// Main plays to the speakers with [trim -6 dB, trim 0 dB]; the player (1 kHz) is tapped and routed,
// a second application (600 Hz) is tapped but not routed.
struct LiveMix {
    // Declared first, so the world exists before the constructor body spawns and taps applications
    // in it.
    RoutingWorld mix;
    hal::ObjectID second = 0;
    MasterChainEngine::Unit trimA = trimNode(-6.0f);
    MasterChainEngine::Unit trimB = trimNode(0.0f);
    // Stays outside the chain until the swap edit puts it in place of the first trim.
    MasterChainEngine::Unit trimC = trimNode(-12.0f);
    QString player;
    QString other;

    LiveMix()
    {
        second = mix.world.server().spawnProcess({ mix.world.pids.next(), "org.example.second", "Second",
            hal::SineSignal { 600.0, kMinus12dB }, 0, true, false });
        player = RoutingWorld::appSource(mix.world.player);
        other = RoutingWorld::appSource(second);
        auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
        main.engine().setUnits({ trimA, trimB });
        mix.tapProcess(mix.world.player);
        mix.tapProcess(second);
        mix.routing->connect(player, QStringLiteral("main"));
        // Started last, so each edit meets a mix that already has its chain, taps and edge.
        mix.start(QStringLiteral("main"));
    }
    MasterChainEngine& engine() { return *mix.routing->destinationEngine(QStringLiteral("main")); }
};

struct EditCase {
    const char* name;
    std::function<void(LiveMix&)> edit;
    double frequency;
    // In dBFS: the player's -12 dB less the trims in the chain, so -18 dB before an edit.
    double expectedDb; // -inf: that tone is gone
    bool audibleChange;
    // A new edge is heard once its ring holds its fixed delay (the rate matcher's target).
    bool newEdge = false;
};

class LiveEdits : public ::testing::TestWithParam<EditCase> { };

double windowDb(const std::vector<float>& samples, std::size_t offset, double frequency)
{
    // A view into the samples, not a copy; the caller keeps offset + kWindow within them.
    const std::span<const float> window(samples.data() + offset, kWindow);
    return RoutingWorld::dB(toneAmplitude(window, kRate, frequency));
}

bool matches(double level, double expected)
{
    // A vanished tone never measures as minus infinity, so anything under -50 dB counts as gone;
    // other levels may be 1 dB off.
    return std::isinf(expected) ? level < -50.0 : std::fabs(level - expected) < 1.0;
}

} // namespace

TEST_P(LiveEdits, EachEditIsHeardWithinOneDeviceCycleWithoutOtherDiscontinuities)
{
    const EditCase c = GetParam();
    LiveMix live;
    ASSERT_TRUE(live.trimA && live.trimB && live.trimC);
    live.mix.world.advance(0.5);
    auto& server = live.mix.world.server();
    // Taken before the edit, so that the difference later counts exactly the frames heard since.
    const std::uint64_t before = server.monitorHeardFrames(live.mix.world.speakers);

    c.edit(live);
    live.mix.world.advance(0.25);

    const std::uint64_t after = server.monitorHeardFrames(live.mix.world.speakers) - before;
    // 100 ms of steady sound ahead of the edit, so that a break right at the edit lies inside the
    // stretch checked for discontinuities.
    const std::uint64_t lead = 4800;
    const auto heard = channel(server.monitor(live.mix.world.speakers, after + lead), 2, 0);
    ASSERT_EQ(heard.size(), after + lead);
    const std::vector<float> tail(heard.begin() + long(lead), heard.end());

    std::size_t changedAt = std::numeric_limits<std::size_t>::max();
    for (std::size_t offset = 0; offset + kWindow <= tail.size(); offset += kHop) {
        if (matches(windowDb(tail, offset, c.frequency), c.expectedDb)) {
            changedAt = offset;
            break;
        }
    }
    ASSERT_NE(changedAt, std::numeric_limits<std::size_t>::max()) << "the edit was never heard";
    const auto ringDelay = c.newEdge ? std::size_t(live.engine().ringLatencySeconds() * kRate) : 0;
    // For an existing edge the limit is 120 + 512 = 632 frames; with hops of 16 the last offset
    // that passes is 624.
    EXPECT_LE(changedAt, kEditHeardDelay + kEditCycle + ringDelay)
        << "heard " << changedAt << " frames after the edit";
    // Finding one fitting window is not enough: a level that only passes through the expected
    // value fails here.
    for (std::size_t offset = changedAt; offset + kWindow <= tail.size(); offset += kHop)
        ASSERT_TRUE(matches(windowDb(tail, offset, c.frequency), c.expectedDb)) << "unsteady at " << offset;

    const int discontinuities = countDiscontinuities(heard);
    // A change of level or tone may itself register as one break; a reorder may cause none.
    EXPECT_LE(discontinuities, c.audibleChange ? 1 : 0);
    EXPECT_LE(live.mix.routing->underrunCount(), 2u);
}

// Gain 0.5 takes about 6 dB from -18, giving -24; bypassing the -6 dB trim gives -12. The connect
// case follows the 600 Hz tone and is the only one allowed the extra ring delay.
INSTANTIATE_TEST_SUITE_P(Mix, LiveEdits,
    ::testing::Values(EditCase { "gain", [](LiveMix& m) { m.mix.routing->setSourceGain(m.player, 0.5f); },
                          1000.0, -24.0, true },
        EditCase { "disconnect",
            [](LiveMix& m) { m.mix.routing->disconnect(m.player, QStringLiteral("main")); }, 1000.0,
            -std::numeric_limits<double>::infinity(), true },
        EditCase { "connect", [](LiveMix& m) { m.mix.routing->connect(m.other, QStringLiteral("main")); },
            600.0, -18.0, true, true },
        EditCase { "bypass", [](LiveMix& m) { m.engine().setBypass(m.trimA, true); }, 1000.0, -12.0, true },
        EditCase { "swap",
            [](LiveMix& m) {
                m.engine().setUnits({ m.trimC, m.trimB });
            },
            1000.0, -24.0, true },
        EditCase { "reorder",
            [](LiveMix& m) {
                // Gains of -6 and 0 dB give -18 dB in either order, so the search succeeds at
                // offset 0 and the test rests on the steadiness and discontinuity checks.
                m.engine().setUnits({ m.trimB, m.trimA });
            },
            1000.0, -18.0, false }),
    [](const auto& info) { return std::string(info.param.name); });
