/*
 * Drives DeviceInventory through an emulated server and checks the snapshots it publishes. A
 * server change triggers a reload on a serial listener queue, and the result reaches the main
 * thread as a publication only when the tests pump it. Tests therefore wait for a publication
 * count or a state before they look at the inventory. Log lines, change signals and publications
 * are checked separately, because a change of default publishes without any device churn.
 */
#include "audio/DeviceInventory.h"

#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/LogCapture.h"
#include "support/InventoryFixture.h"

#include <gtest/gtest.h>

using namespace olbrix;
using olbrix::test::EmulatedWorld;

namespace {

class DeviceInventoryTest : public olbrix::test::InventoryFixture<DeviceInventory> {
protected:
    // Finds a listed device by UID, or gives null when it is not listed. The tests call it afresh
    // after each publication instead of holding on to the pointer.
    const AudioDeviceInfo* device(const QString& uid) const
    {
        for (const auto& d : inventory.devices())
            if (d.uid == uid)
                return &d;
        return nullptr;
    }

    // An output-only stereo device that differs from the world's own in UID, transport and rate.
    // Callers may alter the copy before adding it.
    hal::DeviceDescription headphones() const
    {
        hal::DeviceDescription desc;
        desc.uid = "test.headphones";
        desc.name = "Test Headphones";
        desc.transport = hal::fourCC("blue");
        desc.outputStreams = { 2 };
        desc.nominalSampleRate = 44100;
        return desc;
    }
};

} // namespace

TEST_F(DeviceInventoryTest, FirstPublicationListsDevicesInServerOrderWithDefaults)
{
    inventory.activate();
    inventory.activate(); // registers nothing more
    // Activation does not fill the list directly. It stays empty until the main queue is pumped
    // and the first publication arrives.
    EXPECT_TRUE(inventory.devices().isEmpty());
    EXPECT_FALSE(inventory.defaultOutputID());
    ASSERT_TRUE(waitForPublications(1));

    ASSERT_EQ(inventory.devices().size(), 3);
    EXPECT_EQ(inventory.devices()[0].id, world.speakers);
    EXPECT_EQ(inventory.devices()[1].id, world.usb);
    EXPECT_EQ(inventory.devices()[2].id, world.microphone);
    const auto& usb = inventory.devices()[1];
    // Compares the whole record, so a wrong channel count, rate or flag fails here as well as a
    // wrong name.
    EXPECT_EQ(usb,
        (AudioDeviceInfo {
            world.usb, "test.usb", "Test USB Interface", AudioTransport::Kind::usb, 2, 2, 48000.0, false }));
    EXPECT_EQ(inventory.devices()[2].channelSummary(), QStringLiteral("1 in"));
    EXPECT_EQ(inventory.defaultOutputID(), world.speakers);
    EXPECT_EQ(inventory.defaultSystemOutputID(), world.speakers);
    EXPECT_EQ(inventory.defaultInputID(), world.microphone);
    EXPECT_TRUE(log.messages().empty()) << "the first reload logs nothing";
}

TEST_F(DeviceInventoryTest, PluggingAndUnpluggingLogTheChurnAndPublish)
{
    activate();
    int devicesChanged = 0;
    QObject::connect(&inventory, &DeviceInventory::devicesChanged, [&] { ++devicesChanged; });

    const auto id = world.server().addDevice(headphones());
    // The count runs on from activation, which made the first publication; plugging in is the
    // second and unplugging the third.
    ASSERT_TRUE(waitForPublications(2));
    ASSERT_NE(device("test.headphones"), nullptr);
    EXPECT_EQ(device("test.headphones")->transport, AudioTransport(AudioTransport::Kind::bluetooth));
    EXPECT_EQ(devicesChanged, 1);
    EXPECT_EQ(log.messages(), std::vector<std::string> { "device churn: +Test Headphones[test.headphones]" });

    // Cleared so that the next comparison sees only the line for the removal.
    log.clear();
    world.server().removeDevice(id);
    ASSERT_TRUE(waitForPublications(3));
    EXPECT_EQ(device("test.headphones"), nullptr);
    EXPECT_EQ(log.messages(), std::vector<std::string> { "device churn: -Test Headphones[test.headphones]" });
}

TEST_F(DeviceInventoryTest, ChangingOnlyADefaultPublishesWithoutChurn)
{
    activate();
    int outputChanged = 0;
    int devicesChanged = 0;
    QObject::connect(&inventory, &DeviceInventory::defaultOutputIDChanged, [&] { ++outputChanged; });
    QObject::connect(&inventory, &DeviceInventory::devicesChanged, [&] { ++devicesChanged; });

    ASSERT_TRUE(world.server().setDefaultOutputDevice(world.usb));
    ASSERT_TRUE(waitForPublications(2));
    EXPECT_EQ(inventory.defaultOutputID(), world.usb);
    EXPECT_EQ(outputChanged, 1);
    EXPECT_EQ(devicesChanged, 0) << "an unchanged list tells nobody";
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(DeviceInventoryTest, ABurstOfChangesEndsInTheFinalState)
{
    activate();
    std::vector<hal::ObjectID> added;
    for (int i = 0; i < 6; ++i) {
        // Each copy needs its own UID, so the loop index is appended: test.headphones0 to
        // test.headphones5.
        auto desc = headphones();
        desc.uid += std::to_string(i);
        added.push_back(world.server().addDevice(desc));
    }
    world.server().removeDevice(added[2]);
    world.server().setDefaultOutputDevice(added[5]);
    // Waits for a state and not a count, because reloads may be merged and the number of
    // publications is not fixed. The size is 3 original devices plus 6 added minus 1 removed.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return inventory.devices().size() == 8 && inventory.defaultOutputID() == added[5]; }));
    EXPECT_EQ(inventory.devices().back().id, added[5]);
    EXPECT_EQ(device("test.headphones2"), nullptr);
    // One publication from activation plus at most eight for the changes: six additions, one
    // removal and one new default.
    EXPECT_LE(publications, 1 + 8) << "at most one publication per notification";
}

TEST_F(DeviceInventoryTest, FailingReadsDegradeAsDocumented)
{
    // The device and the faults are in place before activation, so the very first reload meets
    // them.
    const auto id = world.server().addDevice(headphones());
    auto fail = [&](hal::Call call, hal::ObjectID object, hal::PropertySelector selector) {
        hal::FaultRule rule;
        rule.call = call;
        rule.object = object;
        rule.selector = selector;
        world.server().injectFault(rule);
    };
    // Each failed read has its own fallback, seen in the record compared below: the name becomes
    // the UID, the transport unknown, the rate 0, hidden false and both channel counts 0. Only an
    // unreadable UID costs a device its place in the list.
    fail(hal::Call::getPropertyData, id, hal::kSelectorName);
    fail(hal::Call::getPropertyData, id, hal::kSelectorTransportType);
    fail(hal::Call::getPropertyData, id, hal::kSelectorNominalSampleRate);
    fail(hal::Call::getPropertyData, id, hal::kSelectorIsHidden);
    fail(hal::Call::getPropertyDataSize, id, hal::kSelectorStreamConfiguration);
    fail(hal::Call::getPropertyData, world.usb, hal::kSelectorDeviceUID); // left out altogether
    fail(hal::Call::getPropertyData, hal::kSystemObject, hal::kSelectorDefaultInputDevice);
    activate();

    // Still three: the headphones were added, and the USB device dropped out with its UID.
    ASSERT_EQ(inventory.devices().size(), 3);
    EXPECT_EQ(device("test.usb"), nullptr);
    ASSERT_NE(device("test.headphones"), nullptr);
    EXPECT_EQ(*device("test.headphones"),
        (AudioDeviceInfo { id, "test.headphones", "test.headphones", AudioTransport::unknown(QString()), 0, 0,
            0.0, false }));
    EXPECT_EQ(device("test.headphones")->transport.displayName(), QStringLiteral("Unknown"));
    // A default that cannot be read is left without a value, while the default output, read
    // separately, is unaffected.
    EXPECT_FALSE(inventory.defaultInputID());
    EXPECT_EQ(inventory.defaultOutputID(), world.speakers);
}

TEST_F(DeviceInventoryTest, AFailedDeviceListPublishesAnEmptyList)
{
    activate();
    // Only object and selector are set here, unlike the other rules, which also name the call.
    hal::FaultRule rule;
    rule.object = hal::kSystemObject;
    rule.selector = hal::kSelectorDevices;
    world.server().injectFault(rule);
    // Changing the default makes the inventory reload, and that reload then meets the failing
    // device list. The new default is still published alongside the empty list.
    world.server().setDefaultOutputDevice(world.usb);
    ASSERT_TRUE(waitForPublications(2));
    EXPECT_TRUE(inventory.devices().isEmpty());
    EXPECT_EQ(inventory.defaultOutputID(), world.usb);
    ASSERT_EQ(log.messages().size(), 2u) << "the failed read and every device leaving: one line each";
    EXPECT_TRUE(log.messages()[0].starts_with("device list unreadable: ")) << log.messages()[0];
    EXPECT_TRUE(log.messages()[1].starts_with("device churn: -")) << log.messages()[1];
}

TEST_F(DeviceInventoryTest, AnUnchangedSnapshotPublishesNothing)
{
    // A device whose UID cannot be read is never listed, so unplugging it changes nothing.
    const auto id = world.server().addDevice(headphones());
    hal::FaultRule rule;
    rule.call = hal::Call::getPropertyData;
    rule.object = id;
    rule.selector = hal::kSelectorDeviceUID;
    world.server().injectFault(rule);
    activate();
    ASSERT_EQ(inventory.devices().size(), 3);

    world.server().removeDevice(id);
    // The listener queue is serial: once the next change is published, the removal's reload is done.
    ASSERT_TRUE(world.server().setDefaultOutputDevice(world.usb));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return inventory.defaultOutputID() == world.usb; }));
    // Runs whatever is still queued on the main thread, so a stray publication from the removal
    // would be counted. The expected two are activation and the change of default.
    dispatch::drainMain();
    EXPECT_EQ(publications, 2);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(DeviceInventoryTest, AfterInvalidateChangesNoLongerReload)
{
    activate();
    inventory.invalidate();
    inventory.invalidate();
    // A second inventory on the same server shows when the change has been delivered. Without it,
    // an unchanged count could simply mean that the notification had not arrived yet.
    DeviceInventory witness;
    int witnessed = 0;
    witness.onUpdate = [&] { ++witnessed; };
    witness.activate();
    // Waits for the witness's own first publication, so that its second can only come from the
    // device added next.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return witnessed == 1; }));
    world.server().addDevice(headphones());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return witnessed == 2; }));
    dispatch::drainMain();
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(inventory.devices().size(), 3);
}

TEST(DeviceInventoryLifetime, PendingReloadsAndPublicationsOutliveNothing)
{
    EmulatedWorld world;
    for (int i = 0; i < 20; ++i) {
        auto inventory = std::make_unique<DeviceInventory>();
        inventory->activate();
        // Even rounds pick USB and odd rounds the speakers. The world starts on the speakers, so
        // every round really changes the default and gives the inventory something to react to
        // just before it is destroyed.
        world.server().setDefaultOutputDevice(i % 2 ? world.speakers : world.usb);
        inventory.reset(); // reload and publication may still be queued
    }
    // A fresh inventory must still publish after the twenty short-lived ones. Pumping for it, and
    // the drain that follows, also runs main-thread work the destroyed ones left queued, which
    // must not touch them.
    DeviceInventory survivor;
    int published = 0;
    survivor.onUpdate = [&] { ++published; };
    survivor.activate();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return published == 1; }));
    dispatch::drainMain();
}
