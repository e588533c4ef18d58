/*
 * Reads and writes properties of the emulated world's system object, devices, streams, processes,
 * taps and aggregates, and checks values, sizes and error statuses against fixed expectations. The
 * tests share a fixture that builds a new world for each of them and compares the numbers of live
 * strings and tap descriptions before and after, so a reference not released fails the test that
 * took it. Typical reads pass the room available in a size variable and get back the bytes
 * written. Creation tests first try bad arguments, then good ones, and then destroy or reuse what
 * they made.
 */
#include "HalReads.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace olbrix::test;

namespace {

class HalProperties : public ::testing::Test {
protected:
    // Runs while the world still exists, since the fixture's members are destroyed after it. A
    // description read by a test must therefore be released in the test itself.
    void TearDown() override
    {
        EXPECT_EQ(hal::String::liveCount(), strings) << "string objects leaked";
        EXPECT_EQ(hal::liveTapDescriptionCount(), descriptions) << "tap descriptions leaked";
    }
    // Must stay declared before the two baselines. Members are initialized in this order, so
    // strings and descriptions made while building the world are already part of the counts and
    // are not taken for leaks.
    EmulatedWorld world;
    std::int64_t strings = hal::String::liveCount();
    std::int64_t descriptions = hal::liveTapDescriptionCount();
};

TEST_F(HalProperties, SystemListsDevicesDefaultsAndProcesses)
{
    // Vectors are compared element by element, so this fixes the order of the list as well as its
    // contents.
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorDevices),
        (std::vector<hal::ObjectID> { world.speakers, world.usb, world.microphone }));
    hal::ObjectID output = 0;
    hal::ObjectID input = 0;
    hal::ObjectID system = 0;
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorDefaultOutputDevice, &output), hal::kNoError);
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorDefaultInputDevice, &input), hal::kNoError);
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorDefaultSystemOutputDevice, &system), hal::kNoError);
    EXPECT_EQ(output, world.speakers);
    EXPECT_EQ(input, world.microphone);
    EXPECT_EQ(system, world.speakers);
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorProcessObjects),
        (std::vector<hal::ObjectID> { world.server().ownProcess(), world.player }));
}

TEST_F(HalProperties, DeviceAnswersWithTheExpectedTypesAndSizes)
{
    EXPECT_EQ(readString(world.usb, hal::kSelectorDeviceUID), "test.usb");
    EXPECT_EQ(readString(world.usb, hal::kSelectorName), "Test USB Interface");
    std::uint32_t transport = 0;
    EXPECT_EQ(readValue(world.usb, hal::kSelectorTransportType, &transport), hal::kNoError);
    EXPECT_EQ(transport, hal::kTransportUSB);
    double rate = 0;
    EXPECT_EQ(readValue(world.microphone, hal::kSelectorNominalSampleRate, &rate), hal::kNoError);
    EXPECT_EQ(rate, 44100.0);
    // Starts at a value the property should not have, so a read that reports success without
    // writing anything is noticed.
    std::uint32_t hidden = 7;
    EXPECT_EQ(readValue(world.usb, hal::kSelectorIsHidden, &hidden), hal::kNoError);
    EXPECT_EQ(hidden, 0u);

    std::uint32_t size = 0;
    // A buffer list varies in length with the number of streams, so its size is asked first, the
    // bytes are allocated, and then it is read. Here one input stream of two channels gives one
    // buffer with two channels, not two buffers.
    ASSERT_EQ(hal::getPropertyDataSize(
                  world.usb, { hal::kSelectorStreamConfiguration, hal::kScopeInput, 0 }, 0, nullptr, &size),
        hal::kNoError);
    EXPECT_EQ(size, hal::bufferListSize(1));
    std::vector<std::uint8_t> bytes(size);
    ASSERT_EQ(hal::getPropertyData(world.usb, { hal::kSelectorStreamConfiguration, hal::kScopeInput, 0 }, 0,
                  nullptr, &size, bytes.data()),
        hal::kNoError);
    const auto* list = reinterpret_cast<const hal::AudioBufferList*>(bytes.data());
    EXPECT_EQ(list->mNumberBuffers, 1u);
    EXPECT_EQ(list->mBuffers[0].mNumberChannels, 2u);

    ASSERT_EQ(hal::getPropertyDataSize(world.speakers,
                  { hal::kSelectorStreamConfiguration, hal::kScopeInput, 0 }, 0, nullptr, &size),
        hal::kNoError);
    // Even one entry would take at least the size of an AudioBuffer, so a smaller answer can hold
    // no more than the list's header.
    EXPECT_LT(size, sizeof(hal::AudioBuffer)) << "no input streams: an empty list";

    const auto inputs = readIDs(world.usb, hal::kSelectorStreams, hal::kScopeInput);
    ASSERT_EQ(inputs.size(), 1u);
    hal::AudioStreamBasicDescription format;
    // The format is one double and eight 32-bit fields: 8 + 8 * 4 = 40 bytes.
    size = 40;
    ASSERT_EQ(hal::getPropertyData(inputs[0], { hal::kSelectorVirtualFormat }, 0, nullptr, &size, &format),
        hal::kNoError);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(format.mChannelsPerFrame, 2u);
    EXPECT_EQ(format.mSampleRate, 48000.0);
    // The global scope covers both directions: one input stream and one output stream make 2.
    EXPECT_EQ(readIDs(world.usb, hal::kSelectorStreams, hal::kScopeGlobal).size(), 2u);
}

TEST_F(HalProperties, ProcessesAnswerPidBundleAndRunningFlags)
{
    std::int32_t pid = 0;
    EXPECT_EQ(readValue(world.player, hal::kSelectorProcessPID, &pid), hal::kNoError);
    EXPECT_EQ(pid, world.playerPID);
    EXPECT_EQ(readString(world.player, hal::kSelectorProcessBundleID), "org.example.player");
    std::uint32_t output = 0;
    // The two flags start opposite to the expected answers, so each must really be written.
    std::uint32_t input = 1;
    EXPECT_EQ(readValue(world.player, hal::kSelectorProcessIsRunningOutput, &output), hal::kNoError);
    EXPECT_EQ(readValue(world.player, hal::kSelectorProcessIsRunningInput, &input), hal::kNoError);
    EXPECT_EQ(output, 1u);
    EXPECT_EQ(input, 0u);

    const std::int32_t ownPid = ::getpid();
    hal::ObjectID found = 0;
    // The process ID to look up travels as the qualifier, with its size of 4 bytes, while the
    // answer comes back as the property's value.
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorTranslatePIDToProcess, &found, hal::kScopeGlobal,
                  &ownPid, 4),
        hal::kNoError);
    EXPECT_EQ(found, world.server().ownProcess());
    const std::int32_t nobody = 999999;
    // An ID without a process is no error: the call succeeds and answers object 0. Since found
    // still held this process's object, the 0 must have been written by this call.
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorTranslatePIDToProcess, &found, hal::kScopeGlobal,
                  &nobody, 4),
        hal::kNoError);
    EXPECT_EQ(found, 0u);
    // A qualifier of 2 bytes cannot hold the 4-byte process ID and is refused, rather than looked
    // up in part.
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorTranslatePIDToProcess, &found, hal::kScopeGlobal,
                  &nobody, 2),
        hal::kBadPropertySizeError);
}

// One read that must fail. room is the size the caller claims to have, and object 0 stands for the
// speakers because their ID is known only once the world is built.
struct StatusCase {
    const char* what;
    hal::ObjectID object; // 0: the speakers
    hal::PropertyAddress address;
    std::uint32_t room;
    hal::OSStatus status;
};

TEST_F(HalProperties, ErrorsAnswerThePlatformStatuses)
{
    const StatusCase cases[] = {
        { "unknown selector", 0, { hal::fourCC("zzzz") }, 4, hal::kUnknownPropertyError },
        { "unknown object", 9999, { hal::kSelectorDeviceUID }, 8, hal::kBadObjectError },
        { "scalar in too little room", 0, { hal::kSelectorTransportType }, 2, hal::kBadPropertySizeError },
        { "string in too little room", 0, { hal::kSelectorDeviceUID }, 4, hal::kBadPropertySizeError },
        { "other element", 0, { hal::kSelectorTransportType, hal::kScopeGlobal, 3 }, 4,
            hal::kUnknownPropertyError },
        { "layout without direction", 0, { hal::kSelectorStreamConfiguration }, 64,
            hal::kUnknownPropertyError },
        { "process selector on a device", 0, { hal::kSelectorProcessPID }, 4, hal::kUnknownPropertyError },
    };
    for (const auto& c : cases) {
        const hal::ObjectID object = c.object ? c.object : world.speakers;
        // Must be at least as large as the largest room in the table, which is 64.
        std::uint8_t buffer[64] = {};
        std::uint32_t size = c.room;
        EXPECT_EQ(hal::getPropertyData(object, c.address, 0, nullptr, &size, buffer), c.status) << c.what;
        // Of the statuses in the table, a bad size is the one that means the property was found
        // and just did not fit. So hasProperty must be true for those two rows and false for the
        // others.
        const bool exists = c.status == hal::kBadPropertySizeError;
        EXPECT_EQ(hal::hasProperty(object, c.address), exists) << c.what;
    }
    EXPECT_TRUE(hal::hasProperty(world.speakers, { hal::kSelectorDeviceUID }));
}

TEST_F(HalProperties, AShortReadOfAnArrayReturnsWholeElementsOnly)
{
    hal::ObjectID ids[3] = {};
    // Object IDs take 4 bytes, so 9 bytes of room hold 9 / 4 = 2 whole ones. The size comes back
    // as 8, the ninth byte is not used, and the third ID keeps its initial 0.
    std::uint32_t size = 9;
    ASSERT_EQ(hal::getPropertyData(hal::kSystemObject, { hal::kSelectorDevices }, 0, nullptr, &size, ids),
        hal::kNoError);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(ids[0], world.speakers);
    EXPECT_EQ(ids[1], world.usb);
    EXPECT_EQ(ids[2], 0u);
}

TEST_F(HalProperties, SettingDefaultsChecksTheDevice)
{
    const hal::ObjectID usb = world.usb;
    EXPECT_EQ(
        hal::setPropertyData(hal::kSystemObject, { hal::kSelectorDefaultOutputDevice }, 0, nullptr, 4, &usb),
        hal::kNoError);
    hal::ObjectID output = 0;
    readValue(hal::kSystemObject, hal::kSelectorDefaultOutputDevice, &output);
    EXPECT_EQ(output, world.usb);
    const hal::ObjectID microphone = world.microphone;
    // The size is right and the object exists, but the microphone is not accepted as default
    // output, so the status differs from that of a wrong size below.
    EXPECT_EQ(hal::setPropertyData(
                  hal::kSystemObject, { hal::kSelectorDefaultOutputDevice }, 0, nullptr, 4, &microphone),
        hal::kIllegalOperationError);
    EXPECT_EQ(
        hal::setPropertyData(hal::kSystemObject, { hal::kSelectorDefaultOutputDevice }, 0, nullptr, 2, &usb),
        hal::kBadPropertySizeError);
    const double rate = 96000;
    // The rate exists and can be read but not written, which has its own status. Asking whether it
    // is settable still succeeds and answers false.
    EXPECT_EQ(hal::setPropertyData(world.usb, { hal::kSelectorNominalSampleRate }, 0, nullptr, 8, &rate),
        hal::kUnsupportedOperationError);
    // Starts as true so that the false expected next has to be written by the call.
    bool settable = true;
    EXPECT_EQ(
        hal::isPropertySettable(world.usb, { hal::kSelectorNominalSampleRate }, &settable), hal::kNoError);
    EXPECT_FALSE(settable);
    EXPECT_EQ(hal::isPropertySettable(hal::kSystemObject, { hal::kSelectorDefaultOutputDevice }, &settable),
        hal::kNoError);
    EXPECT_TRUE(settable);
}

TEST_F(HalProperties, TapsAnswerFormatUUIDAndALiveDescription)
{
    auto description = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    description.muteBehavior = hal::TapMuteBehavior::mutedWhenTapped;
    hal::ObjectID tap = 0;
    ASSERT_EQ(hal::createProcessTap(description, &tap), hal::kNoError);
    EXPECT_NE(tap, 0u);
    EXPECT_EQ(readString(tap, hal::kSelectorTapUID), description.uuid);
    hal::AudioStreamBasicDescription format;
    EXPECT_EQ(readValue(tap, hal::kSelectorTapFormat, &format), hal::kNoError);
    EXPECT_EQ(format.mSampleRate, 48000.0);
    EXPECT_EQ(format.mChannelsPerFrame, 2u);

    // Reading a tap's description hands the caller a pointer that it must release. The steps are
    // read, change, write back through a pointer to the pointer, release, and read again.
    hal::TapDescription* read = nullptr;
    ASSERT_EQ(readValue(tap, hal::kSelectorTapDescription, &read), hal::kNoError);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, description);
    read->muteBehavior = hal::TapMuteBehavior::unmuted;
    const hal::TapDescription* written = read;
    EXPECT_EQ(
        hal::setPropertyData(tap, { hal::kSelectorTapDescription }, 0, nullptr, 8, &written), hal::kNoError);
    // Must happen before the next read overwrites the pointer, or the first description could no
    // longer be released and the fixture would count it as leaked.
    hal::releaseTapDescription(read);
    ASSERT_EQ(readValue(tap, hal::kSelectorTapDescription, &read), hal::kNoError);
    // The description now carries the value written, not the one the tap was created with.
    EXPECT_EQ(read->muteBehavior, hal::TapMuteBehavior::unmuted);
    hal::releaseTapDescription(read);

    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorTaps), std::vector<hal::ObjectID> { tap });
    EXPECT_EQ(hal::destroyProcessTap(tap), hal::kNoError);
    EXPECT_EQ(hal::destroyProcessTap(tap), hal::kBadObjectError);
}

TEST_F(HalProperties, TapCreationFailures)
{
    hal::ObjectID tap = 0;
    // A tap on a process that does not exist is refused, because that process is the thing to be
    // captured.
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoMixdownOfProcesses({ 4242 }), &tap),
        hal::kBadObjectError);
    // Leaving out a process that does not exist is harmless.
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoGlobalTapButExcludeProcesses({ 4242 }), &tap),
        hal::kNoError);
    // The same request for an existing process now fails for lack of permission alone. Permission
    // is given back before the next creation, which has to succeed.
    world.server().setCapturePermission(false);
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoMixdownOfProcesses({ world.player }), &tap),
        hal::kCapturePermissionDeniedError);
    world.server().setCapturePermission(true);
    auto description = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    EXPECT_EQ(hal::createProcessTap(description, &tap), hal::kNoError);
    // The description keeps its UUID from one call to the next, so using it again collides with
    // the tap that now exists.
    EXPECT_EQ(hal::createProcessTap(description, &tap), hal::kIllegalOperationError) << "same UUID twice";
}

TEST_F(HalProperties, AggregateDescriptionsAreChecked)
{
    auto tap = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    hal::ObjectID tapID = 0;
    ASSERT_EQ(hal::createProcessTap(tap, &tapID), hal::kNoError);
    // A description that is accepted as it stands. The failing cases below start from a copy of
    // it, so each differs in a single key.
    const hal::Dictionary good {
        { "name", "Out" },
        { "uid", "agg.good" },
        { "private", true },
        { "stacked", true },
        { "master", "test.speakers" },
        { "subdevices",
            hal::PropertyArray { hal::Dictionary { { "uid", "test.speakers" }, { "drift", false } },
                hal::Dictionary { { "uid", "test.usb" }, { "drift", true } } } },
    };
    struct Case {
        const char* what;
        const char* key;
        hal::PropertyValue value;
        hal::OSStatus status;
    };
    const Case cases[] = {
        { "no uid", "uid", "", hal::kIllegalOperationError },
        { "unknown sub-device", "subdevices", hal::PropertyArray { hal::Dictionary { { "uid", "gone" } } },
            hal::kBadDeviceError },
        { "unknown tap", "taps", hal::PropertyArray { hal::Dictionary { { "uid", "not-a-tap" } } },
            hal::kBadObjectError },
    };
    for (const auto& c : cases) {
        hal::Dictionary bad = good;
        // Replaces the key if the good description has it and adds it if not: the sub-devices are
        // replaced, while the taps are added.
        bad[c.key] = c.value;
        hal::ObjectID id = 0;
        EXPECT_EQ(hal::createAggregateDevice(bad, &id), c.status) << c.what;
    }
    hal::ObjectID id = 0;
    // Two of the failed attempts carried this same UID. That it can still be used shows that they
    // left no aggregate behind.
    ASSERT_EQ(hal::createAggregateDevice(good, &id), hal::kNoError);
    EXPECT_EQ(hal::createAggregateDevice(good, &id), hal::kIllegalOperationError) << "same UID twice";
    std::uint32_t transport = 0;
    readValue(id, hal::kSelectorTransportType, &transport);
    EXPECT_EQ(transport, hal::kTransportAggregate);
    EXPECT_EQ(readString(id, hal::kSelectorDeviceUID), "agg.good");
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorDevices).size(), 3u)
        << "private aggregates are not listed";
    // With two sub-devices, each having an output, the stacked aggregate still shows one output
    // stream, that of the main device. Inputs are not limited this way: the interface's input
    // appears although it is not the main device.
    EXPECT_EQ(readIDs(id, hal::kSelectorStreams, hal::kScopeOutput).size(), 1u)
        << "stacked: the main device's layout";
    EXPECT_EQ(readIDs(id, hal::kSelectorStreams, hal::kScopeInput).size(), 1u) << "the USB interface's input";
    EXPECT_EQ(hal::destroyAggregateDevice(id), hal::kNoError);
    EXPECT_EQ(hal::destroyAggregateDevice(id), hal::kBadObjectError);
    // A physical device exists but is no aggregate, so the status differs from that for the
    // aggregate already destroyed.
    EXPECT_EQ(hal::destroyAggregateDevice(world.speakers), hal::kBadDeviceError);

    // Has no sub-devices at all. The tap made at the start of this test becomes the single input
    // stream, with the two channels of a stereo mixdown, and there is no output stream.
    const hal::Dictionary tapOnly { { "name", "Tap" }, { "uid", "agg.tap" }, { "private", true },
        { "tapautostart", true },
        { "taps", hal::PropertyArray { hal::Dictionary { { "uid", tap.uuid }, { "drift", true } } } } };
    ASSERT_EQ(hal::createAggregateDevice(tapOnly, &id), hal::kNoError);
    const auto inputs = readIDs(id, hal::kSelectorStreams, hal::kScopeInput);
    ASSERT_EQ(inputs.size(), 1u);
    hal::AudioStreamBasicDescription format;
    readValue(inputs[0], hal::kSelectorVirtualFormat, &format);
    EXPECT_EQ(format.mChannelsPerFrame, 2u);
    EXPECT_TRUE(readIDs(id, hal::kSelectorStreams, hal::kScopeOutput).empty());
}

TEST_F(HalProperties, IOProcedureCallsCheckTheirArguments)
{
    dispatch::Queue queue("test.io");
    hal::IOProcID proc = nullptr;
    const hal::IOBlock block = [](auto, auto, auto, auto, auto) {};
    EXPECT_EQ(hal::createIOProcIDWithBlock(&proc, 9999, queue, block), hal::kBadDeviceError);
    // The device is valid here, so the refusal comes from the missing block.
    EXPECT_EQ(
        hal::createIOProcIDWithBlock(&proc, world.speakers, queue, nullptr), hal::kIllegalOperationError);
    ASSERT_EQ(hal::createIOProcIDWithBlock(&proc, world.speakers, queue, block), hal::kNoError);
    ASSERT_NE(proc, nullptr);
    // A procedure ID is bound to the device it was created for, and starting it elsewhere is
    // refused. The start on its own device that follows still works.
    EXPECT_EQ(hal::deviceStart(world.usb, proc), hal::kIllegalOperationError)
        << "a procedure of another device";
    EXPECT_EQ(hal::deviceStart(world.speakers, proc), hal::kNoError);
    std::uint32_t running = 0;
    readValue(world.speakers, hal::kSelectorIsRunningSomewhere, &running);
    EXPECT_EQ(running, 1u);
    // Starting a procedure on an output device makes this very process count as playing. The flag
    // is read again after the procedure is gone and must then be back at 0.
    std::uint32_t ownOutput = 0;
    readValue(world.server().ownProcess(), hal::kSelectorProcessIsRunningOutput, &ownOutput);
    EXPECT_EQ(ownOutput, 1u) << "this process now plays";
    EXPECT_EQ(hal::deviceStop(world.speakers, proc), hal::kNoError);
    EXPECT_EQ(hal::destroyIOProcID(world.speakers, proc), hal::kNoError);
    // The ID was used up by the first destruction, so giving it again is refused.
    EXPECT_EQ(hal::destroyIOProcID(world.speakers, proc), hal::kIllegalOperationError);
    readValue(world.server().ownProcess(), hal::kSelectorProcessIsRunningOutput, &ownOutput);
    EXPECT_EQ(ownOutput, 0u);
}

} // namespace
