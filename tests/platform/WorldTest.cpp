#include "HalReads.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/hal/CapturePermissionSetting.h"
#include "platform/hal/Hal.h"
#include "platform/midi/MidiService.h"
#include "platform/oslog/LogCapture.h"
#include "platform/world/OpenWorld.h"
#include "support/EmulatedWorld.h"
#include "support/Lv2Plugins.h"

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

// The effects are the built-in ones and the machine's installed LV2 plug-ins, until the world closes.
TEST(PlatformWorld, TheEmulatedWorldListsTheInstalledPluginsBesideTheBuiltInEffects)
{
    if (installedLv2().empty())
        GTEST_SKIP() << "no LV2 plug-ins installed (scripts/setup.sh installs swh-lv2 and x42-plugins)";
    auto& effects = au::ComponentManager::shared();
    const auto amp = au::lv2::componentDescription(kSwhAmp);
    const auto builtIn = effects.components({}).size();
    EXPECT_FALSE(effects.firstComponent(amp));

    auto world = platform::openWorld({});
    const auto listed = world->effects().components({});
    EXPECT_EQ(listed.size(), builtIn + installedLv2().size());
    const auto found = world->effects().firstComponent(amp);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Simple amplifier");

    world.reset();
    EXPECT_FALSE(effects.firstComponent(amp));
    EXPECT_EQ(effects.components({}).size(), builtIn);
}

// Reading the installed plug-ins takes longer than the first window: opening the world reads none,
// and neither does loading a built-in effect; the first listing does. A scan shows itself by the
// plug-ins it leaves out, logged as it reads them.
TEST(PlatformWorld, TheInstalledPluginsAreReadWhenFirstListedNotWhenTheWorldOpens)
{
    const auto scanLogs = [] {
        const oslog::LogCapture probe("lv2");
        au::lv2::Source({ std::nullopt, oslog::Logger("org.example.world-test", "lv2") }).scan();
        return !probe.messages().empty();
    };
    if (installedLv2().empty() || !scanLogs())
        GTEST_SKIP() << "no installed LV2 plug-in is left out, so a scan cannot be seen";
    const auto before = au::ComponentManager::shared().components({}).size();
    const oslog::LogCapture log("lv2");
    auto world = platform::openWorld({});
    const auto builtIn = au::builtInEffects().front().description;
    const auto found = world->effects().firstComponent(builtIn);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->format, au::kFormatBuiltin);
    EXPECT_TRUE(log.messages().empty()) << "read at opening or by a built-in lookup";

    EXPECT_EQ(world->effects().components({}).size(), before + installedLv2().size());
    EXPECT_FALSE(log.messages().empty());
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
