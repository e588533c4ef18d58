/*
 * Checks that the view model passes on the application model's lists and controllers and turns its
 * changes into signals of its own. Each test builds a simulated audio world, an AppModel over it
 * and an AppViewModel over that, and starts once the inventories have filled. Changes made at the
 * world's server arrive through the main queue, so those tests pump it until the effect shows.
 * Selection and the making of the capture controller are checked straight after the call, without
 * pumping.
 */
#include "app/view/AppViewModel.h"

#include "app/AppModel.h"
#include "app/capture/CaptureController.h"
#include "app/probe/ProbeController.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewRecorder.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/workspace/Workspace.h"
#include "support/MixWorld.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

class AppViewModelTest : public ::testing::Test {
protected:
    AppViewModelTest()
    {
        // The stored setting goes before AppModel is built, so a value left by an earlier run
        // cannot influence the model.
        QSettings().remove(QStringLiteral("midi.enabled"));
        model = std::make_unique<AppModel>(desktop);
        views = std::make_unique<AppViewModel>(*model);
        // The inventories fill while the main queue runs. Without this wait a test could compare
        // lists that are still empty, and equal for that reason alone.
        EXPECT_TRUE(dispatch::pumpMainUntil([&] {
            return model->deviceInventory().devices().size() == 4
                && model->processInventory().processes().size() >= 2;
        }));
    }
    ~AppViewModelTest() override
    {
        // The view model was built on a reference to the model, so it goes first. Draining comes
        // last, to run what the teardown queued while the world and the workspace still exist.
        views.reset();
        model.reset();
        midi::emulation::reset();
        dispatch::drainMain();
    }

    // Members are destroyed in reverse order, so the world and the workspace, declared first,
    // outlive both models.
    test::MixWorld world;
    workspace::Workspace desktop;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AppViewModel> views;
};

TEST_F(AppViewModelTest, ListsAndControllersAreTheApplicationModels)
{
    EXPECT_EQ(views->devices(), model->deviceInventory().devices());
    EXPECT_EQ(views->processes(), model->processInventory().processes());
    EXPECT_EQ(views->railProcesses(), model->railProcesses());
    EXPECT_EQ(views->inputDevices(), model->inputDevices());
    EXPECT_EQ(views->outputDevices(), model->outputDevices());
    // Addresses are compared here, since an equal copy would not do: an edit through the view
    // model must reach the application's own controller.
    EXPECT_EQ(&views->chain(), &model->chain());
    EXPECT_EQ(&views->capture(), &model->capture());
    EXPECT_TRUE(views->makePluginCatalog());
    const auto probe = views->makeProbe();
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe->isRunning());
}

TEST_F(AppViewModelTest, InventoryChangesAreForwarded)
{
    int processes = 0;
    int devices = 0;
    QObject::connect(views.get(), &ViewModel::processesChanged, [&] { ++processes; });
    QObject::connect(views.get(), &ViewModel::devicesChanged, [&] { ++devices; });
    world.server().spawnProcess(
        { world.pids.next(), "org.example.new", "new", hal::SilenceSignal {}, 0, true, false });
    // The tests ask for at least one signal, not an exact number, because one change in the world
    // may be announced more than once.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return processes > 0; }));
    world.server().removeDevice(world.usb);
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return devices > 0; }));
}

TEST_F(AppViewModelTest, TheDefaultOutputFollowsTheInventory)
{
    EXPECT_EQ(views->defaultOutputID(), model->deviceInventory().defaultOutputID());
    // The first check would also pass if both sides were wrong in the same way; this one ties the
    // value to the world.
    EXPECT_EQ(views->defaultOutputID(), world.speakers);
    int devices = 0;
    QObject::connect(views.get(), &ViewModel::devicesChanged, [&] { ++devices; });
    ASSERT_TRUE(world.server().setDefaultOutputDevice(world.headphones));
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return views->defaultOutputID() == world.headphones; }));
    EXPECT_GT(devices, 0);
}

TEST_F(AppViewModelTest, TheCaptureControllerIsAnnouncedWhoeverMakesIt)
{
    int created = 0;
    QObject::connect(views.get(), &ViewModel::captureCreated, [&] { ++created; });
    EXPECT_EQ(views->loadedCapture(), nullptr);
    // loadedCapture() only looks, while capture() makes the controller on its first call. The
    // signal therefore comes once, here, and the later call through the view model finds the same
    // controller.
    model->capture(); // the capture window, say
    EXPECT_EQ(created, 1);
    EXPECT_EQ(views->loadedCapture(), &model->capture());
    views->capture();
    EXPECT_EQ(created, 1);
}

TEST_F(AppViewModelTest, SelectionSignalsOnlyRealChanges)
{
    std::vector<ChannelSelection> changes;
    QObject::connect(views.get(), &ViewModel::selectionChanged,
        [&](const ChannelSelection& selection) { changes.push_back(selection); });
    EXPECT_EQ(views->selection(), ChannelSelection {});
    views->select({});
    EXPECT_TRUE(changes.empty());
    views->select({ AppSource { world.appA } });
    // Selecting the same source again is no change, so the count stays at 1 until the output is
    // selected and makes it 2.
    views->select({ AppSource { world.appA } });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], ChannelSelection { AppSource { world.appA } });
    views->select({ ChannelSelection::Output { world.speakers } });
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(views->selection().output()->deviceID, world.speakers);
    // A selection holds one thing at a time: choosing an output leaves no source behind.
    EXPECT_EQ(views->selection().source(), nullptr);
}

// The record controls name a source as the mix does; the capture controller records that source.
TEST_F(AppViewModelTest, TheRecorderSetsTheCaptureSource)
{
    ViewRecorder* recorder = views->recorder();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(views->recorder(), recorder);
    const SourceKind cases[]
        = { SystemMixSource {}, AppSource { world.appB }, InputDeviceSource { world.lineIn } };
    for (const SourceKind& source : cases) {
        recorder->setSource(source);
        EXPECT_EQ(model->capture().source(), CaptureController::Source { source });
    }
}

} // namespace
} // namespace olbrix
