#include "RoutingWorld.h"

#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

// A source that nothing writes into starves its edge: every cycle of the destination counts one
// underrun for it, while the fed edge beside it counts none.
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

    mix.routing->addSource(QStringLiteral("dev.99")); // opened by nobody
    mix.routing->connect(QStringLiteral("dev.99"), QStringLiteral("main"));
    cycles = server.cycleCount(mix.world.speakers);
    mix.world.advance(0.5);
    const std::uint64_t starvedCycles = server.cycleCount(mix.world.speakers) - cycles;
    EXPECT_GT(starvedCycles, 40u);
    EXPECT_EQ(mix.routing->underrunCount(), starvedCycles);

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
