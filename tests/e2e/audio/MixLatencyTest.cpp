#include "HeardLag.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/engine/EffectNode.h"
#include "platform/engine/OutputNode.h"
#include "platform/hal/Generator.h"
#include "support/BuiltInEffects.h"
#include "support/Lv2Plugins.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

namespace {

struct LatencyCase {
    const char* name;
    std::function<std::vector<MasterChainEngine::Unit>()> units;
};

class MixLatency : public ::testing::TestWithParam<LatencyCase> { };

} // namespace

// The speakers' latency and safety offset (120 frames) stand between a frame's cycle and its being
// heard, for the direct sound and the mix alike.
TEST_P(MixLatency, TheLatencyHeardIsWhatTheEngineReports)
{
    RoutingWorld mix;
    const auto units = GetParam().units();
    for (const auto& unit : units)
        ASSERT_TRUE(unit) << "an effect did not load (scripts/setup.sh installs the LV2 plug-ins)";
    mix.world.server().setProcessSignal(mix.world.player, kNoise);
    mix.world.server().spawnProcess(
        { mix.world.pids.next(), "org.example.marker", "Marker", kMarkerNoise, 0, true, false });
    mix.world.advance(0.6);

    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    main.engine().setUnits(units);
    const QString source = RoutingWorld::appSource(mix.world.player);
    mix.tapProcess(mix.world.player);
    mix.routing->connect(source, QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    mix.world.advance(1.0);

    const double presentation = main.engine().platformEngine().outputNode()->presentationLatency();
    EXPECT_DOUBLE_EQ(presentation, double(kHeardDelay) / kRate);
    const long added = addedFrames(mix);
    const double measured = double(added) / kRate + presentation;
    // The engine's figure holds the edge ring's fixed delay, the inserts' and the output's latency.
    const double predicted = main.engine().totalLatencySeconds();
    double inserts = 0.0;
    for (const auto& unit : units)
        inserts += unit->processor().latencySeconds();
    EXPECT_NEAR(predicted, main.engine().ringLatencySeconds() + inserts + presentation, 1e-12);
    EXPECT_GE(added, 0);
    EXPECT_NEAR(measured, predicted, 1e-3);
    std::printf("[ latency ] %s: measured %.2f ms from the player to the listener (%.2f ms added by the mix), "
                "reported %.2f ms (ring %.2f ms)\n",
        GetParam().name, measured * 1000.0, (measured - presentation) * 1000.0, predicted * 1000.0,
        main.engine().ringLatencySeconds() * 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Chains, MixLatency,
    ::testing::Values(LatencyCase { "no inserts", [] { return std::vector<MasterChainEngine::Unit> {}; } },
        LatencyCase { "trim", [] { return std::vector<MasterChainEngine::Unit> { trimNode(-6.0f) }; } },
        LatencyCase { "compressor",
            [] {
                return std::vector<MasterChainEngine::Unit> { builtInEffectNode(au::kSubtypeCompressor) };
            } },
        // An installed LV2 limiter that reports its look-ahead through its latency port.
        LatencyCase { "lv2 limiter",
            [] {
                return std::vector<MasterChainEngine::Unit> { engine::EffectNode::make(
                    makeLv2(kX42LimiterStereo)) };
            } }),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A source that has sent nothing yet (its edge has no audio to place) plays nothing, so it delays
// nothing: the figure is what the edges that play add, here none, not the starved edge's estimate.
TEST(MixLatencyFigure, AnEdgeThatPlaysNothingAddsNothingToTheFigure)
{
    RoutingWorld mix;
    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    const QString source = RoutingWorld::appSource(mix.world.player);
    mix.tapProcess(mix.world.player);
    mix.routing->connect(source, QStringLiteral("main"));
    mix.routing->addSource(QStringLiteral("dev.99"));
    mix.routing->connect(QStringLiteral("dev.99"), QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    mix.world.advance(0.5);
    const auto* starved
        = main.engine().matcher(RoutingEngine::edgeInputID(QStringLiteral("dev.99"), QStringLiteral("main")));
    ASSERT_NE(starved, nullptr);
    EXPECT_FALSE(starved->isPlaying());
    EXPECT_GT(starved->targetFrames(), 0) << "its estimate, were it placed";
    EXPECT_EQ(main.engine().ringLatencySeconds(), 0.0);
}
