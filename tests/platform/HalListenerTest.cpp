/*
 * Registers listeners on the system object, devices, a process and a tap, then changes the
 * emulated world or writes a property and checks which notifications arrived. Watch ties one
 * registration to its own queue, block and log: notifications append to the log on that queue, and
 * reading the log first drains the queue, so counts can be compared without sleeping. A change
 * counts only if the watch was added before it. The last test uses the main queue instead, where
 * the notification is awaited by pumping.
 */
#include "HalReads.h"
#include "platform/dispatch/MainPump.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace olbrix::test;

namespace {

// Counts the notifications of one registration; read after a barrier on its queue.
class Watch {
public:
    // Building a Watch registers nothing; that is left to add(), so tests can check its status.
    // The block is stored because removal must present the same one again, and it captures this,
    // so the object must not move while registered.
    Watch(hal::ObjectID object, hal::PropertyAddress address)
        : m_object(object)
        , m_address(address)
        , m_block(hal::makeListenerBlock([this](std::uint32_t count, const hal::PropertyAddress* addresses) {
            // Addresses are copied into the log by value, so it does not depend on the caller's
            // array after the callback returns.
            std::lock_guard lock(m_mutex);
            for (std::uint32_t i = 0; i < count; ++i)
                m_seen.push_back(addresses[i]);
        }))
    {
    }
    // The status is ignored: after an explicit remove(), this second removal is refused, and that
    // is expected.
    ~Watch() { hal::removePropertyListenerBlock(m_object, m_address, m_queue, m_block); }

    hal::OSStatus add() { return hal::addPropertyListenerBlock(m_object, m_address, m_queue, m_block); }
    hal::OSStatus remove() { return hal::removePropertyListenerBlock(m_object, m_address, m_queue, m_block); }
    std::vector<hal::PropertyAddress> seen()
    {
        // The empty block is run synchronously behind whatever the queue already holds, so
        // notifications queued before this call are in the log when it is copied.
        m_queue.sync([] {});
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::size_t count() { return seen().size(); }

private:
    hal::ObjectID m_object;
    hal::PropertyAddress m_address;
    dispatch::Queue m_queue { "test.listener" };
    hal::PropertyListenerBlock m_block;
    std::mutex m_mutex;
    std::vector<hal::PropertyAddress> m_seen;
};

TEST(HalListeners, FireOncePerChangeWithTheChangedAddressUntilRemoved)
{
    EmulatedWorld world;
    Watch devices(hal::kSystemObject, { hal::kSelectorDevices });
    ASSERT_EQ(devices.add(), hal::kNoError);
    hal::DeviceDescription desc;
    desc.uid = "plugged";
    desc.outputStreams = { 2 };
    const hal::ObjectID plugged = world.server().addDevice(desc);
    const auto seen = devices.seen();
    ASSERT_EQ(seen.size(), 1u);
    // The watch named just a selector, but the notification carries the full address, with global
    // scope and element 0.
    EXPECT_EQ(seen[0], (hal::PropertyAddress { hal::kSelectorDevices, hal::kScopeGlobal, 0 }));
    world.server().removeDevice(plugged);
    EXPECT_EQ(devices.count(), 2u);

    ASSERT_EQ(devices.remove(), hal::kNoError);
    // The device list changes a third time, yet the count stays at 2 because the registration is
    // gone.
    world.server().addDevice(desc);
    EXPECT_EQ(devices.count(), 2u) << "a removed listener hears nothing more";
    EXPECT_EQ(devices.remove(), hal::kIllegalOperationError) << "removing it twice";
}

TEST(HalListeners, RemovalNeedsTheSameQueueAndBlock)
{
    EmulatedWorld world;
    dispatch::Queue queue("test.listener.a");
    const auto block = hal::makeListenerBlock([](std::uint32_t, const hal::PropertyAddress*) {});
    const auto other = hal::makeListenerBlock([](std::uint32_t, const hal::PropertyAddress*) {});
    const hal::PropertyAddress address { hal::kSelectorDevices };
    ASSERT_EQ(hal::addPropertyListenerBlock(hal::kSystemObject, address, queue, block), hal::kNoError);
    // Each of the next three attempts alters one part of the registration: the block, the queue,
    // then the address. The removal with all parts unchanged still succeeds afterwards, which
    // shows that the refused ones left the registration in place.
    EXPECT_EQ(hal::removePropertyListenerBlock(hal::kSystemObject, address, queue, other),
        hal::kIllegalOperationError);
    EXPECT_EQ(hal::removePropertyListenerBlock(hal::kSystemObject, address, dispatch::Queue("x"), block),
        hal::kIllegalOperationError);
    EXPECT_EQ(
        hal::removePropertyListenerBlock(hal::kSystemObject, { hal::kSelectorProcessObjects }, queue, block),
        hal::kIllegalOperationError);
    EXPECT_EQ(hal::removePropertyListenerBlock(hal::kSystemObject, address, queue, block), hal::kNoError);
    EXPECT_EQ(hal::addPropertyListenerBlock(9999, address, queue, block), hal::kBadObjectError);
    EXPECT_EQ(hal::addPropertyListenerBlock(hal::kSystemObject, address, queue, nullptr),
        hal::kIllegalOperationError);
}

TEST(HalListeners, EachWorldChangeTellsItsWatchers)
{
    EmulatedWorld world;
    Watch output(hal::kSystemObject, { hal::kSelectorDefaultOutputDevice });
    Watch input(hal::kSystemObject, { hal::kSelectorDefaultInputDevice });
    Watch processes(hal::kSystemObject, { hal::kSelectorProcessObjects });
    Watch playing(world.player, { hal::kSelectorProcessIsRunningOutput });
    Watch recording(world.player, { hal::kSelectorProcessIsRunningInput });
    Watch hidden(world.usb, { hal::kSelectorIsHidden });
    Watch layout(world.usb, { hal::kSelectorStreamConfiguration, hal::kScopeInput });
    // Everything is registered before the first change, so the counts below cover the whole
    // sequence.
    for (Watch* watch : { &output, &input, &processes, &playing, &recording, &hidden, &layout })
        ASSERT_EQ(watch->add(), hal::kNoError);

    auto& server = world.server();
    server.setDefaultOutputDevice(world.usb);
    server.setDefaultOutputDevice(world.usb); // no change, no notification
    server.setProcessRunningOutput(world.player, false);
    // Repeats the state just set, so the count for this flag must stay at 1.
    server.setProcessRunningOutput(world.player, false);
    server.setProcessRunningInput(world.player, true);
    // Hiding must come before the microphone is removed: it is what leaves no input device to take
    // over as default.
    server.setDeviceHidden(world.usb, true);
    // Two one-channel streams set in one call are one change: one notification, and two input
    // streams when read back.
    server.setStreamLayout(world.usb, hal::kScopeInput, { 1, 1 });
    // Starting and quitting this process are two changes of the process list, which gives the
    // count of 2 below and leaves the list at two entries again.
    const hal::ObjectID spawned = server.spawnProcess(
        { world.pids.next(), "org.example.new", "New", hal::SilenceSignal {}, 0, false, false });
    server.quitProcess(spawned);
    server.removeDevice(world.microphone); // the default input: it moves

    EXPECT_EQ(output.count(), 1u);
    EXPECT_EQ(playing.count(), 1u);
    EXPECT_EQ(recording.count(), 1u);
    EXPECT_EQ(hidden.count(), 1u);
    EXPECT_EQ(layout.count(), 1u);
    EXPECT_EQ(processes.count(), 2u);
    EXPECT_EQ(input.count(), 1u);

    hal::ObjectID defaultInput = 0;
    readValue(hal::kSystemObject, hal::kSelectorDefaultInputDevice, &defaultInput);
    EXPECT_EQ(defaultInput, 0u) << "the only other input device is hidden";
    std::uint32_t isHidden = 0;
    readValue(world.usb, hal::kSelectorIsHidden, &isHidden);
    EXPECT_EQ(isHidden, 1u);
    EXPECT_EQ(readIDs(world.usb, hal::kSelectorStreams, hal::kScopeInput).size(), 2u);
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorProcessObjects).size(), 2u);
}

TEST(HalListeners, ATapDescriptionWriteTellsTheTapsWatchers)
{
    EmulatedWorld world;
    auto description = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    hal::ObjectID tap = 0;
    ASSERT_EQ(hal::createProcessTap(description, &tap), hal::kNoError);
    Watch watch(tap, { hal::kSelectorTapDescription });
    ASSERT_EQ(watch.add(), hal::kNoError);
    description.muteBehavior = hal::TapMuteBehavior::muted;
    // The property's value is itself a pointer to a description, so the call gets the address of
    // that pointer and its size, 8 bytes.
    const hal::TapDescription* written = &description;
    ASSERT_EQ(
        hal::setPropertyData(tap, { hal::kSelectorTapDescription }, 0, nullptr, 8, &written), hal::kNoError);
    EXPECT_EQ(watch.count(), 1u);
}

TEST(HalListeners, NotificationsReachTheMainQueue)
{
    EmulatedWorld world;
    int calls = 0;
    const auto block = hal::makeListenerBlock([&](std::uint32_t, const hal::PropertyAddress*) { ++calls; });
    ASSERT_EQ(hal::addPropertyListenerBlock(
                  hal::kSystemObject, { hal::kSelectorDevices }, dispatch::Queue::main(), block),
        hal::kNoError);
    hal::DeviceDescription desc;
    desc.uid = "main-queue";
    world.server().addDevice(desc);
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return calls == 1; }));
    // The block refers to the local counter, so it must be unregistered before the test returns.
    hal::removePropertyListenerBlock(
        hal::kSystemObject, { hal::kSelectorDevices }, dispatch::Queue::main(), block);
}

} // namespace
