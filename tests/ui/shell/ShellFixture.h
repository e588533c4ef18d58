#pragma once

#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/world/World.h"
#include "support/MixWorld.h"
#include "ui/shell/MainWindowView.h"
#include "ui/shell/ShellApplication.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// The running application over the mix test world (virtual time), with fresh settings and no
// single-instance rule. Main thread.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() { QSettings().clear(); }
    ~ShellFixture() override
    {
        shell.reset();
        midi::emulation::reset();
        dispatch::drainMain();
        QSettings().clear();
    }

    void start()
    {
        StartupOptions options;
        options.instanceName.clear();
        options.openWorld = [](const platform::WorldOptions&) { return platform::World::installed(); };
        options.useTray = false;
        shell = ShellApplication::start(options);
        ASSERT_TRUE(shell);
        ASSERT_TRUE(
            dispatch::pumpMainUntil([&] { return shell->model().deviceInventory().devices().size() == 4; }));
        // The applications are listed apart from the devices: a test that engages one at once must
        // not find it missing.
        ASSERT_TRUE(dispatch::pumpMainUntil([&] {
            for (const auto& process : shell->model().processInventory().processes())
                if (process.id == world.appA)
                    return true;
            return false;
        }));
    }

    MainWindowView& window()
    {
        MainWindowView* w = shell->mainWindow();
        EXPECT_TRUE(w);
        return *w;
    }

    MixWorld world;
    std::unique_ptr<ShellApplication> shell;
};

} // namespace olbrix::test
