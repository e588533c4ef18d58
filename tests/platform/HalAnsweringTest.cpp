// The emulated server going away and coming back, as a daemon that dies and is started again.
#include "HalReads.h"
#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>

using namespace olbrix::test;

namespace {

std::uint32_t answering()
{
    // Starts at a value that is neither 0 nor 1, so a read that reports success without writing
    // would be noticed.
    std::uint32_t alive = 7;
    EXPECT_EQ(readValue(hal::kSystemObject, hal::kSelectorIsAlive, &alive), hal::kNoError);
    return alive;
}

TEST(HalAnswering, TheServerGoneTakesEverythingAndItsReturnBringsItBackUnderNewIDs)
{
    EmulatedWorld world;
    auto& server = world.server();
    // Holds the player's object ID as it is now. The same description is used again at the end,
    // when that ID is stale.
    hal::TapDescription description = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    hal::ObjectID tap = 0;
    ASSERT_EQ(hal::createProcessTap(description, &tap), hal::kNoError);
    EXPECT_EQ(answering(), 1u);
    const auto devicesBefore = readIDs(hal::kSystemObject, hal::kSelectorDevices);
    ASSERT_EQ(devicesBefore.size(), 3u);

    server.setAnswering(false);
    EXPECT_EQ(answering(), 0u);
    EXPECT_TRUE(readIDs(hal::kSystemObject, hal::kSelectorDevices).empty());
    EXPECT_TRUE(readIDs(hal::kSystemObject, hal::kSelectorTaps).empty());
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorProcessObjects),
        std::vector<hal::ObjectID> { server.ownProcess() })
        << "only this process stays";
    // Stays 0 and only receives the output of calls that are expected to fail.
    hal::ObjectID none = 0;
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoGlobalTapButExcludeProcesses({}), &none),
        hal::kNotRunningError);
    // The tap went with the server, so its ID names nothing any more, even though nobody destroyed
    // it.
    EXPECT_EQ(hal::destroyProcessTap(tap), hal::kBadObjectError);

    server.setAnswering(true);
    EXPECT_EQ(answering(), 1u);
    const auto devicesAfter = readIDs(hal::kSystemObject, hal::kSelectorDevices);
    ASSERT_EQ(devicesAfter.size(), 3u);
    std::vector<std::string> uids;
    // Devices return in their earlier order, so comparing position by position pairs each one with
    // its former self.
    for (std::size_t i = 0; i < devicesAfter.size(); ++i) {
        EXPECT_NE(devicesAfter[i], devicesBefore[i]) << "a device that comes back is a new device";
        uids.push_back(readString(devicesAfter[i], hal::kSelectorDeviceUID).value_or("?"));
    }
    EXPECT_EQ(uids, (std::vector<std::string> { "test.speakers", "test.usb", "test.microphone" }));
    const auto processes = readIDs(hal::kSystemObject, hal::kSelectorProcessObjects);
    // This process and the player; the player is the last entry.
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_NE(processes.back(), world.player);
    std::int32_t pid = 0;
    EXPECT_EQ(readValue(processes.back(), hal::kSelectorProcessPID, &pid), hal::kNoError);
    // The pid survives the restart while the object ID does not, so a client has to look a process
    // up again by its pid.
    EXPECT_EQ(pid, world.playerPID);
    // The description still carries the ID from before the restart, and it is not mapped to the
    // player's new object.
    EXPECT_EQ(hal::createProcessTap(description, &none), hal::kBadObjectError) << "the old process is gone";
}

} // namespace
