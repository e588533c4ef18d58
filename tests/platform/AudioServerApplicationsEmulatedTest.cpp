/*
 * Runs the workspace bridge against an emulated audio server whose world moves only when the test
 * steps it. One process is there before the bridge starts and must be listed at once; a second is
 * spawned afterwards, and both then quit, so the later checks depend on change notices reaching
 * the workspace while the world is advanced.
 */
#include "platform/workspace/AudioServerApplications.h"
#include "platform/workspace/Workspace.h"
#include "support/EmulatedWorld.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

using olbrix::test::EmulatedWorld;
using workspace::AudioServerApplications;
using workspace::Workspace;

// Over the emulated server's own process table: applications with audio appear in the workspace
// and leave it when they quit.
TEST(AudioServerApplicationsEmulatedTest, FollowsTheEmulatedServersApplications)
{
    EmulatedWorld world;
    Workspace ws;
    AudioServerApplications bridge(ws);
    ASSERT_TRUE(bridge.start());

    const auto players = ws.runningApplications(QStringLiteral("org.example.player"));
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players.front().processIdentifier, world.playerPID);
    EXPECT_EQ(players.front().localizedName, QStringLiteral("Player"));

    const auto listed
        = [&](const char* bundle) { return !ws.runningApplications(QString::fromUtf8(bundle)).empty(); };
    // The deadline is real time, while each turn steps the emulated world by 0.01. The condition
    // is evaluated once more at the end, so a change made by the last step still counts.
    const auto waitUntil = [&](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            world.advance(0.01);
        return condition();
    };

    const hal::ObjectID radio = world.server().spawnProcess(
        { world.pids.next(), "org.example.radio", "Radio", hal::SilenceSignal {}, 0, true, false });
    EXPECT_TRUE(waitUntil([&] { return listed("org.example.radio"); }));

    world.server().quitProcess(world.player);
    world.server().quitProcess(radio);
    EXPECT_TRUE(waitUntil([&] { return !listed("org.example.player") && !listed("org.example.radio"); }));
}

} // namespace
