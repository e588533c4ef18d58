#include "HeardLag.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

// The graph runs the tap's reader after the output for half a second (a loaded machine): the mix
// plays the application a cycle later while it does, and says so. Once the reader is on time again
// the mix comes back to adding nothing by itself within 5 s, the figure with it, and the change-over
// is heard without a step in the application's tone and without a gap.
TEST(MixLateReader, TheMixComesBackToNoAddedDelayWithoutAStep)
{
    RoutingWorld mix;
    auto& server = mix.world.server();
    server.setProcessSignal(mix.world.player, kNoise);
    const hal::ObjectID marker = server.spawnProcess(
        { mix.world.pids.next(), "org.example.marker", "Marker", kMarkerNoise, 0, true, false });
    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    const QString source = RoutingWorld::appSource(mix.world.player);
    mix.tapProcess(mix.world.player);
    mix.routing->connect(source, QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    mix.world.advance(1.0);
    const auto ringFrames = [&] { return std::llround(main.engine().ringLatencySeconds() * kRate); };
    ASSERT_EQ(addedFrames(mix), 0);
    ASSERT_EQ(ringFrames(), 0);

    ASSERT_TRUE(server.runReadersLate(mix.world.speakers, std::uint32_t(0.5 * kRate / kSpeakersCycle)));
    mix.world.advance(0.5);
    const long whileLate = addedFrames(mix);
    const long figureWhileLate = ringFrames();
    EXPECT_EQ(whileLate, long(kSpeakersCycle));
    EXPECT_EQ(figureWhileLate, long(kSpeakersCycle));

    // The tone alone now, so that a step at the change-over shows.
    const double level = 0.25;
    server.setProcessSignal(mix.world.player, hal::SineSignal { 1000.0, level });
    server.setProcessRunningOutput(marker, false);
    mix.world.advance(0.1);
    main.engine().resetUnderrunCount();
    const double start = server.now();
    double returned = -1;
    while (server.now() - start < 6.0 && returned < 0) {
        mix.world.advance(0.05);
        if (ringFrames() == 0)
            returned = server.now() - start;
    }
    mix.world.advance(0.2);
    const auto heard = mix.heardLeft(mix.world.speakers, server.now() - start);
    EXPECT_GE(returned, 0.0) << "the delay stays";
    EXPECT_LE(returned, 5.0);
    const double toneStep = 2.0 * level * std::sin(std::numbers::pi * 1000.0 / kRate);
    const double step = largestStep(heard);
    EXPECT_LE(step, 1.15 * toneStep) << "a step at the change-over";
    EXPECT_EQ(main.engine().shortReadFrameCount(), 0u);
    EXPECT_EQ(main.engine().underrunCount(), 0u);

    server.setProcessSignal(mix.world.player, kNoise);
    server.setProcessRunningOutput(marker, true);
    mix.world.advance(0.6);
    const long after = addedFrames(mix);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(ringFrames(), 0);
    std::printf("[ late reader ] the mix added %ld frames while the reader was late (figure %ld), %ld "
                "frames %.2f s after it was on time again (figure %lld); largest step %.4f (the "
                "tone's own %.4f)\n",
        whileLate, figureWhileLate, after, returned, ringFrames(), step, toneStep);
}
