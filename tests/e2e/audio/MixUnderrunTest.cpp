#include "RoutingWorld.h"

#include <gtest/gtest.h>
#include <vector>

using namespace olbrix;
using namespace olbrix::test;

// A source whose audio ran out starves its edge: every cycle of the destination counts one underrun
// for it (none before its first block), while the fed edge beside it counts none.
TEST(MixUnderruns, AStarvedEdgeCountsEveryCycleAndAFedEdgeNone)
{
    RoutingWorld mix;
    mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    const QString fed = RoutingWorld::appSource(mix.world.player);
    auto& tap = mix.tapProcess(mix.world.player);
    mix.routing->connect(fed, QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    mix.world.advance(0.2);
    mix.routing->resetUnderrunCount();
    auto& server = mix.world.server();

    std::uint64_t cycles = server.cycleCount(mix.world.speakers);
    mix.world.advance(0.5);
    EXPECT_EQ(mix.routing->underrunCount(), 0u) << "the fed edge never runs dry";

    // A source that has not handed over its first block yet was late for nothing.
    const auto starved = mix.routing->addSource(QStringLiteral("dev.99"));
    mix.routing->connect(QStringLiteral("dev.99"), QStringLiteral("main"));
    mix.world.advance(0.5);
    EXPECT_EQ(mix.routing->underrunCount(), 0u) << "nothing counted before its first block";

    // One block, and then nothing: every cycle after it ran out is counted.
    const std::vector<float> block(2 * 64, 0.0f);
    for (int i = 0; i < 16; ++i)
        starved->write(block.data(), 64);
    cycles = server.cycleCount(mix.world.speakers);
    mix.world.advance(0.5);
    const std::uint64_t starvedCycles = server.cycleCount(mix.world.speakers) - cycles;
    EXPECT_GT(starvedCycles, 40u);
    EXPECT_GE(mix.routing->underrunCount(), starvedCycles - 3) << "all but the cycles that played it";
    EXPECT_LE(mix.routing->underrunCount(), starvedCycles);

    // The tap closes: its edge starves too, from the cycle after its ring ran out.
    tap.invalidate();
    mix.routing->resetUnderrunCount();
    cycles = server.cycleCount(mix.world.speakers);
    mix.world.advance(0.5);
    const std::uint64_t later = server.cycleCount(mix.world.speakers) - cycles;
    EXPECT_GE(mix.routing->underrunCount(), 2 * later - 2);
    EXPECT_LE(mix.routing->underrunCount(), 2 * later);

    mix.routing->disconnect(QStringLiteral("dev.99"), QStringLiteral("main"));
    EXPECT_LE(mix.routing->underrunCount(), later) << "a removed edge takes its count along";
}
