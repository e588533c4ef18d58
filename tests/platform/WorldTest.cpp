#include "HalReads.h"
#include "platform/au/ComponentManager.h"
#include "platform/hal/CapturePermissionSetting.h"
#include "platform/hal/Hal.h"
#include "platform/midi/MidiService.h"
#include "platform/world/OpenWorld.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>

using namespace olbrix::test;

namespace {

// The application's world, on the wall clock: opening installs the server with the default world,
// closing uninstalls it.
TEST(PlatformWorld, TheEmulatedWorldIsTheDefaultWorldInstalledUntilClosed)
{
    ASSERT_FALSE(hal::installedServer());
    platform::WorldOptions options;
    options.ownBundleID = "org.example.world-test";
    options.ownName = "World Test";
    auto world = platform::openWorld(options);
    ASSERT_TRUE(world);
    EXPECT_EQ(hal::installedServer(), world->server());
    EXPECT_EQ(&world->effects(), &au::ComponentManager::shared());
    EXPECT_EQ(&world->midi(), &midi::detail::MidiService::shared());
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorDevices).size(), 6u);
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorProcessObjects).size(), 5u)
        << "four applications and this process";

    world.reset();
    EXPECT_FALSE(hal::installedServer());
}

// What only the emulated server can do is asked of the server: the capture permission it keeps.
TEST(PlatformWorld, TheEmulatedServerAnswersItsCapturePermissionSetting)
{
    EmulatedWorld emulated;
    hal::CapturePermissionSetting* setting = hal::installedServer()->capturePermissionSetting();
    ASSERT_TRUE(setting);
    hal::ObjectID tap = 0;
    setting->allowCapture(false);
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoGlobalTapButExcludeProcesses({}), &tap),
        hal::kCapturePermissionDeniedError);
    setting->allowCapture(true);
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoGlobalTapButExcludeProcesses({}), &tap),
        hal::kNoError);
    EXPECT_EQ(hal::destroyProcessTap(tap), hal::kNoError);
}

// The world a test installed stays installed when the shell's handle on it closes.
TEST(PlatformWorld, TheInstalledWorldIsLeftInstalled)
{
    EmulatedWorld emulated;
    const auto server = hal::installedServer();
    {
        const auto world = platform::World::installed();
        EXPECT_EQ(world->server(), server);
    }
    EXPECT_EQ(hal::installedServer(), server);
}

} // namespace
