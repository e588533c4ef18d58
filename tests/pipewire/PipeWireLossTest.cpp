#include "audio/DeviceInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "support/PipeWireWorld.h"
#include "support/PrivatePipeWire.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using olbrix::DeviceInventory;
using olbrix::test::PipeWireWorld;
using olbrix::test::PrivatePipeWire;

// The daemon dies while a procedure plays, then comes back: everything reads as gone without a hang
// or a crash, and the devices return. Leaves the daemon as the environment made it.
TEST(PipeWireLoss, TheDaemonDyingWhileAProcedureRunsLeavesNoDeviceAndItsReturnRefills)
{
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    DeviceInventory inventory;
    inventory.activate();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return inventory.devices().size() == 3; }));
    const hal::ObjectID sinkA = PipeWireWorld::device("sinkA");
    auto cycles = std::make_shared<std::atomic<int>>(0);
    hal::IOProcID proc = nullptr;
    ASSERT_EQ(
        hal::createIOProcIDWithBlock(&proc, sinkA, dispatch::Queue("test.io"),
            [cycles](const hal::AudioTimeStamp*, const hal::AudioBufferList*, const hal::AudioTimeStamp*,
                hal::AudioBufferList*, const hal::AudioTimeStamp*) { cycles->fetch_add(1); }),
        hal::kNoError);
    ASSERT_EQ(hal::deviceStart(sinkA, proc), hal::kNoError);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return cycles->load() > 10; }));

    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    daemon.killDaemon();
    EXPECT_TRUE(
        dispatch::pumpMainUntil([&] { return inventory.devices().isEmpty(); }, std::chrono::seconds(3)));
    EXPECT_FALSE(world.server()->isConnected());
    EXPECT_EQ(PipeWireWorld::device("sinkA"), 0u);
    std::uint32_t alive = 0;
    std::uint32_t size = sizeof alive;
    EXPECT_EQ(hal::getPropertyData(
                  sinkA, { hal::kSelectorIsAlive, hal::kScopeGlobal, 0 }, 0, nullptr, &size, &alive),
        hal::kBadObjectError);
    // The procedure went with its device; stopping it answers without waiting on the dead daemon
    // (the bound catches a hang, not a slow machine).
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(hal::deviceStop(sinkA, proc), hal::kBadDeviceError);
    EXPECT_EQ(hal::destroyIOProcID(sinkA, proc), hal::kBadDeviceError);
    EXPECT_LT(clock.elapsed(), 5000);
    const int after = cycles->load();
    QThread::msleep(100);
    EXPECT_EQ(cycles->load(), after);

    ASSERT_TRUE(daemon.start()) << daemon.error().toStdString();
    ASSERT_TRUE(daemon.createSink("sinkA", "Sink A"));
    ASSERT_TRUE(daemon.createSink("sinkB", "Sink B"));
    ASSERT_TRUE(daemon.createSource("micA", "Mic A"));
    EXPECT_TRUE(
        dispatch::pumpMainUntil([&] { return inventory.devices().size() == 3; }, std::chrono::seconds(5)));
    EXPECT_TRUE(world.server()->isConnected());
    const hal::ObjectID again = PipeWireWorld::device("sinkA");
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, sinkA);
}

} // namespace
