/*
 * Raises a real SIGUSR2 in the test process and checks that a bridge hands it to Qt once the main
 * pump runs, and that destroying the bridge puts the earlier handler back.
 */
#include "app/QuitSignalBridge.h"

#include "platform/dispatch/MainPump.h"

#include <csignal>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

void (*currentHandler(int signalNumber))(int)
{
    // With a null new action, sigaction only reports the handler in place and changes nothing.
    struct sigaction action = {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

TEST(QuitSignalBridge, ASignalReachesTheMainThreadAndTheOldHandlerComesBack)
{
    const auto before = currentHandler(SIGUSR2);
    {
        QuitSignalBridge bridge({ SIGUSR2 });
        ASSERT_TRUE(bridge.isInstalled());
        EXPECT_NE(currentHandler(SIGUSR2), before);
        QuitSignalBridge second({ SIGUSR2 });
        EXPECT_FALSE(second.isInstalled()) << "one bridge at a time";

        int received = 0;
        QObject::connect(&bridge, &QuitSignalBridge::signalReceived, [&](int number) { received = number; });
        std::raise(SIGUSR2);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return received != 0; }));
        EXPECT_EQ(received, SIGUSR2);
    }
    EXPECT_EQ(currentHandler(SIGUSR2), before);
    // Neither the refused bridge nor the destroyed one may block a later one.
    QuitSignalBridge again({ SIGUSR2 });
    EXPECT_TRUE(again.isInstalled());
}

} // namespace
} // namespace olbrix
