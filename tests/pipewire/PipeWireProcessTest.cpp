/*
 * Follows a pw-play child through the HAL from start to exit, and checks that the test program has
 * a process object of its own. The child's pid ties the views together: it finds the entry in the
 * inventory, is translated to an object ID by the HAL, and looks up the application on the
 * desktop. Both tests end at once if the PipeWireWorld has no server. Appearance and disappearance
 * are awaited by pumping the main queue against a condition.
 */
#include "ToneFile.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "platform/workspace/AudioServerApplications.h"
#include "platform/workspace/Workspace.h"
#include "support/PipeWireWorld.h"
#include "support/PrivatePipeWire.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using olbrix::ProcessInventory;
using olbrix::test::PipeWireWorld;
using olbrix::test::PrivatePipeWire;

// Gives nullopt both for a failed call and for one that succeeds but leaves the pointer null. The
// caller owns a reference to the returned text, so it is copied into a std::string before the
// release.
std::optional<std::string> readString(hal::ObjectID object, hal::PropertySelector selector)
{
    hal::String* text = nullptr;
    std::uint32_t size = sizeof text;
    if (hal::getPropertyData(object, { selector, hal::kScopeGlobal, 0 }, 0, nullptr, &size, &text)
            != hal::kNoError
        || !text)
        return std::nullopt;
    std::string value = text->value();
    text->release();
    return value;
}

// Null when no entry has the pid. The tests look the entry up afresh after pumping rather than
// keep a pointer across a pump, since the list may change there.
const olbrix::AudioProcessInfo* findPID(const ProcessInventory& inventory, std::int32_t pid)
{
    for (const auto& process : inventory.processes()) {
        if (process.pid == pid)
            return &process;
    }
    return nullptr;
}

TEST(PipeWireProcesses, APlayingProgramIsAProcessWhileItPlays)
{
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    ProcessInventory inventory;
    inventory.activate();
    QTemporaryDir folder;
    const QString file = folder.filePath("tone.wav");
    ASSERT_TRUE(olbrix::test::writeToneFile(file, 440.0, 0.25, 2.0, 2));

    workspace::Workspace desktop;
    workspace::AudioServerApplications applications(desktop);
    applications.start();
    auto player = PrivatePipeWire::shared().launch(
        "pw-play", { "--target", "sinkA", "-P", "{ application.icon-name=audio-x-generic }", file });
    const auto pid = std::int32_t(player->processId());
    ASSERT_GT(pid, 0);
    // Being listed is not enough: the entry must also report running output, because a client can
    // be known before its stream plays.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto* process = findPID(inventory, pid);
        return process && process->isRunningOutput;
    })) << "pw-play (pid "
        << pid << ") never showed as playing";
    const auto* process = findPID(inventory, pid);
    EXPECT_FALSE(process->isRunningInput);
    EXPECT_EQ(readString(process->id, hal::kSelectorName), "pw-play");
    // No application id: its name with its binary, as pw-play and pw-record share the binary.
    EXPECT_EQ(process->bundleID, QString("pw-play (pw-cat)"));
    hal::ObjectID byPID = 0;
    std::uint32_t size = sizeof byPID;
    ASSERT_EQ(
        hal::getPropertyData(hal::kSystemObject,
            { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, 0 }, sizeof pid, &pid, &size, &byPID),
        hal::kNoError);
    EXPECT_EQ(byPID, process->id);
    // It plays to the sink it was sent to.
    std::vector<hal::ObjectID> devices(4);
    // The size goes in as the room for four IDs in bytes and comes back as the bytes written. One
    // device gives sizeof(ObjectID), so the division shrinks the vector from 4 to 1 and the
    // comparison also rejects extra devices.
    size = std::uint32_t(devices.size() * sizeof(hal::ObjectID));
    ASSERT_EQ(hal::getPropertyData(process->id, { hal::kSelectorProcessDevices, hal::kScopeGlobal, 0 }, 0,
                  nullptr, &size, devices.data()),
        hal::kNoError);
    devices.resize(size / sizeof(hal::ObjectID));
    EXPECT_EQ(devices, std::vector<hal::ObjectID> { PipeWireWorld::device("sinkA") });

    // The desktop's list of applications has it with the icon it names.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return desktop.runningApplication(pid).has_value(); }));
    EXPECT_EQ(desktop.runningApplication(pid)->localizedName, "pw-play");
    EXPECT_EQ(desktop.runningApplication(pid)->icon, "audio-x-generic");

    // The player ends by itself when the file is played out; only then must its entry leave the
    // inventory.
    ASSERT_TRUE(player->waitForFinished(10000));
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return findPID(inventory, pid) == nullptr; }));
}

TEST(PipeWireProcesses, ThisProcessIsListedAsItself)
{
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    const auto pid = std::int32_t(::getpid());
    hal::ObjectID own = 0;
    std::uint32_t size = sizeof own;
    ASSERT_EQ(
        hal::getPropertyData(hal::kSystemObject,
            { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, 0 }, sizeof pid, &pid, &size, &own),
        hal::kNoError);
    // The ID started at 0, so this also catches a call that reports success without finding a
    // process.
    ASSERT_NE(own, 0u);
    EXPECT_EQ(readString(own, hal::kSelectorProcessBundleID), PipeWireWorld::kOwnBundleID);
    EXPECT_EQ(readString(own, hal::kSelectorName), "OLBRIX test");
}

} // namespace
