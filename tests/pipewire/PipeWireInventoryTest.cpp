/*
 * Checks what the device inventory publishes, and how the hal property calls answer, against real
 * nodes on the private PipeWire daemon. The daemon's tools make, remove or select a node; the main
 * loop is then pumped until the change shows in the inventory, which is read only after that. The
 * daemon is shared by the tests while the world and the inventory are made anew for each, so a
 * test destroys the sinks it creates.
 */
#include "audio/DeviceInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "support/PipeWireWorld.h"
#include "support/PrivatePipeWire.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using olbrix::AudioDeviceInfo;
using olbrix::DeviceInventory;
using olbrix::test::PipeWireWorld;
using olbrix::test::PrivatePipeWire;

// Null is an expected answer: the waits below use it to tell that a device has not come yet or has
// gone. The tests look a device up again after pumping instead of keeping the pointer, since the
// list may have changed meanwhile.
const AudioDeviceInfo* findDevice(const DeviceInventory& inventory, const QString& uid)
{
    for (const auto& device : inventory.devices()) {
        if (device.uid == uid)
            return &device;
    }
    return nullptr;
}

class PipeWireInventory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server or before the devices have arrived.
        ASSERT_NE(world.server(), nullptr) << world.error();
        inventory.activate();
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return findDevice(inventory, "micA") != nullptr; }));
    }

    // Declared before the inventory, so it is constructed first and destroyed last: the inventory
    // never outlives it.
    PipeWireWorld world;
    DeviceInventory inventory;
};

TEST_F(PipeWireInventory, SinksAndSourcesAreDevicesWithTheirNamesChannelsAndRate)
{
    struct Expected {
        const char* uid;
        const char* name;
        int inputs;
        int outputs;
    };
    for (const Expected& e : { Expected { "sinkA", "Sink A", 0, 2 }, Expected { "sinkB", "Sink B", 0, 2 },
             Expected { "micA", "Mic A", 1, 0 } }) {
        const AudioDeviceInfo* device = findDevice(inventory, e.uid);
        // Fatal, because the lines after it dereference the pointer; the others are EXPECTs so
        // that one wrong field does not hide the rest.
        ASSERT_NE(device, nullptr) << e.uid;
        EXPECT_EQ(device->name, e.name);
        EXPECT_EQ(device->inputChannelCount, e.inputs) << e.uid;
        EXPECT_EQ(device->outputChannelCount, e.outputs) << e.uid;
        EXPECT_EQ(device->nominalSampleRate, 48000.0);
        EXPECT_EQ(device->transport, olbrix::AudioTransport(olbrix::AudioTransport::Kind::virtual_));
        EXPECT_FALSE(device->isHidden);
    }
    // The drivers and the session manager's own nodes are not devices.
    EXPECT_EQ(inventory.devices().size(), 3);
}

TEST_F(PipeWireInventory, ANewSinkIsPublishedAndItsRemovalToo)
{
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    QElapsedTimer clock;
    clock.start();
    // launch returns while pw-cli is still running, so the measured time includes starting it.
    // object.linger=true keeps the node after pw-cli disconnects, which is why it has to be
    // destroyed by name below.
    auto creation = daemon.launch("pw-cli",
        { "create-node", "adapter",
            "{ factory.name=support.null-audio-sink node.name=sinkNew node.description=\"Sink New\" "
            "media.class=Audio/Sink object.linger=true audio.position=[FL FR] }" });
    // The time is measured and reported, not asserted (a loaded machine may take longer to start
    // pw-cli): the bound only says that the sink comes at all.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return findDevice(inventory, "sinkNew") != nullptr; }, std::chrono::seconds(5)));
    const qint64 published = clock.elapsed();
    std::cout << "[ measured ] new sink in the inventory after " << published << " ms\n";
    RecordProperty("newSinkMilliseconds", int(published));
    creation->waitForFinished(5000);
    // The two positions in audio.position, FL and FR, are what makes this 2.
    EXPECT_EQ(findDevice(inventory, "sinkNew")->outputChannelCount, 2);

    ASSERT_TRUE(daemon.destroyNode("sinkNew"));
    EXPECT_TRUE(dispatch::pumpMainUntil(
        [&] { return findDevice(inventory, "sinkNew") == nullptr; }, std::chrono::seconds(5)));
}

TEST_F(PipeWireInventory, TheDefaultSinkIsPublishedAndCanBeChosenHere)
{
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    const auto sinkA = PipeWireWorld::device("sinkA");
    const auto sinkB = PipeWireWorld::device("sinkB");
    // An ID of 0 stands for no device; without these checks, a missing sink could match an unset
    // default further down.
    ASSERT_NE(sinkA, 0u);
    ASSERT_NE(sinkB, 0u);

    // Chosen by someone else (as a desktop's settings would).
    ASSERT_TRUE(daemon.run("pw-metadata",
        { "0", "default.configured.audio.sink", "{ \"name\": \"sinkB\" }", "Spa:String:JSON" }));
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return inventory.defaultOutputID() == sinkB; }));
    // Read without another pump: once the default output has changed, the system output must
    // already agree with it.
    EXPECT_EQ(inventory.defaultSystemOutputID(), sinkB);

    // Chosen here.
    bool settable = false;
    const hal::PropertyAddress address { hal::kSelectorDefaultOutputDevice, hal::kScopeGlobal, 0 };
    ASSERT_EQ(hal::isPropertySettable(hal::kSystemObject, address, &settable), hal::kNoError);
    EXPECT_TRUE(settable);
    // kNoError says only that the request was accepted; the new default is seen after pumping.
    ASSERT_EQ(
        hal::setPropertyData(hal::kSystemObject, address, 0, nullptr, sizeof sinkA, &sinkA), hal::kNoError);
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return inventory.defaultOutputID() == sinkA; }));
    // Reads default.audio.sink, the default in effect, not the default.configured.audio.sink key
    // written above, which holds a preference.
    const auto metadata = daemon.run("pw-metadata", { "-n", "default", "0", "default.audio.sink" });
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->contains("sinkA")) << metadata->toStdString();

    // An input is no default output; an unknown device is none at all.
    const auto micA = PipeWireWorld::device("micA");
    EXPECT_EQ(hal::setPropertyData(hal::kSystemObject, address, 0, nullptr, sizeof micA, &micA),
        hal::kIllegalOperationError);
    const hal::ObjectID unknown = 9999;
    EXPECT_EQ(hal::setPropertyData(hal::kSystemObject, address, 0, nullptr, sizeof unknown, &unknown),
        hal::kIllegalOperationError);
    const hal::PropertyAddress system { hal::kSelectorDefaultSystemOutputDevice, hal::kScopeGlobal, 0 };
    // settable is still true from the earlier query, so finding it false shows that this call
    // wrote it.
    EXPECT_EQ(hal::isPropertySettable(hal::kSystemObject, system, &settable), hal::kNoError);
    EXPECT_FALSE(settable);
}

TEST_F(PipeWireInventory, ADeviceThatWentAnswersBadObject)
{
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    ASSERT_TRUE(daemon.createSink("sinkBrief", "Sink Brief"));
    ASSERT_TRUE(PipeWireWorld::waitForDevice("sinkBrief"));
    const hal::ObjectID brief = PipeWireWorld::device("sinkBrief");
    hal::ObjectID stream = 0;
    std::uint32_t size = sizeof stream;
    // The stream's ID has to be fetched while the sink exists, so that it can be queried after the
    // sink has gone.
    ASSERT_EQ(hal::getPropertyData(
                  brief, { hal::kSelectorStreams, hal::kScopeOutput, 0 }, 0, nullptr, &size, &stream),
        hal::kNoError);

    ASSERT_TRUE(daemon.destroyNode("sinkBrief"));
    ASSERT_TRUE(PipeWireWorld::waitForDevice("sinkBrief", false));
    double rate = 0;
    // size is passed by pointer and may be changed by a call, so it is set anew for each buffer.
    size = sizeof rate;
    EXPECT_EQ(hal::getPropertyData(
                  brief, { hal::kSelectorNominalSampleRate, hal::kScopeGlobal, 0 }, 0, nullptr, &size, &rate),
        hal::kBadObjectError);
    hal::AudioStreamBasicDescription format;
    size = sizeof format;
    EXPECT_EQ(hal::getPropertyData(
                  stream, { hal::kSelectorVirtualFormat, hal::kScopeGlobal, 0 }, 0, nullptr, &size, &format),
        hal::kBadObjectError);
    EXPECT_FALSE(hal::hasProperty(brief, { hal::kSelectorDeviceUID, hal::kScopeGlobal, 0 }));
    // The same name made again is a new device.
    ASSERT_TRUE(daemon.createSink("sinkBrief", "Sink Brief"));
    ASSERT_TRUE(PipeWireWorld::waitForDevice("sinkBrief"));
    // A holder of the old ID must not reach the new sink by accident, even though the name is the
    // same.
    EXPECT_NE(PipeWireWorld::device("sinkBrief"), brief);
    ASSERT_TRUE(daemon.destroyNode("sinkBrief"));
}

} // namespace
