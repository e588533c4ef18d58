/*
 * Runs the process inventory against an emulated audio server and checks what it publishes and
 * what it logs. A change made on the server reaches the inventory through listeners, and the new
 * list is published on the main queue, so tests pump that queue until a condition holds before
 * they look. Publications and log lines are checked apart: the log tells of processes joining or
 * leaving, while a publication also follows a changed running flag. Faults and extra processes are
 * set up before activation when the first reload has to meet them.
 */
#include "audio/ProcessInventory.h"

#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/LogCapture.h"
#include "support/InventoryFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace olbrix;
using olbrix::test::EmulatedWorld;

namespace {

// Adds a lookup by object ID to the shared fixture, which supplies the world, the inventory, the
// captured log and the publication count.
class ProcessInventoryTest : public olbrix::test::InventoryFixture<ProcessInventory> {
protected:
    // Returns null for a process that is not listed. The pointer leads into the inventory's list,
    // so the tests look it up afresh in each predicate and do not keep it across a publication.
    const AudioProcessInfo* process(hal::ObjectID id) const
    {
        for (const auto& p : inventory.processes())
            if (p.id == id)
                return &p;
        return nullptr;
    }
};

} // namespace

TEST_F(ProcessInventoryTest, FirstPublicationListsProcessesInServerOrder)
{
    inventory.activate();
    // Activation publishes nothing by itself: the list stays empty until the main queue has been
    // pumped.
    EXPECT_TRUE(inventory.processes().isEmpty());
    ASSERT_TRUE(waitForPublications(1));
    const auto own = world.server().ownProcess();
    ASSERT_EQ(inventory.processes().size(), 2);
    EXPECT_EQ(inventory.processes()[0],
        (AudioProcessInfo {
            own, std::int32_t(::getpid()), QStringLiteral("org.example.test-runner"), false, false }));
    EXPECT_EQ(inventory.processes()[1],
        (AudioProcessInfo {
            world.player, world.playerPID, QStringLiteral("org.example.player"), true, false }));
    // The first reload watches every process it sees.
    const auto expected
        = QStringLiteral("process churn: +%1(pid %2 org.example.test-runner) +%3(pid %4 org.example.player)")
              .arg(own)
              .arg(::getpid())
              .arg(world.player)
              .arg(world.playerPID)
              .toStdString();
    EXPECT_EQ(log.messages(), std::vector<std::string> { expected });
}

TEST_F(ProcessInventoryTest, RunningFlagsRepublishWithoutChurn)
{
    activate();
    // Activation logged the processes it found; clearing that leaves only what the flag changes
    // might add.
    log.clear();
    ASSERT_TRUE(world.server().setProcessRunningOutput(world.player, false));
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return process(world.player) && !process(world.player)->isRunningOutput; }));
    ASSERT_TRUE(world.server().setProcessRunningInput(world.player, true));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return process(world.player)->isRunningInput; }));
    // One publication from activation and one for each of the two flag changes.
    EXPECT_EQ(publications, 3);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ProcessInventoryTest, JoiningAndLeavingProcessesAreLoggedAndWatched)
{
    activate();
    log.clear();
    const std::int32_t pid = world.pids.next();
    const auto id
        = world.server().spawnProcess({ pid, "", "Nameless", hal::SilenceSignal {}, 0, false, false });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return process(id) != nullptr; }));
    EXPECT_EQ(process(id)->bundleID, std::nullopt) << "an empty bundle identifier is absent";
    EXPECT_EQ(log.messages(),
        std::vector<std::string> {
            QStringLiteral("process churn: +%1(pid %2 ?)").arg(id).arg(pid).toStdString() });

    // Watched from now on: its flag change alone republishes.
    ASSERT_TRUE(world.server().setProcessRunningOutput(id, true));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return process(id)->isRunningOutput; }));

    // Drops the joining line, so the comparison below sees the leaving line alone, which carries
    // the ID without pid or bundle identifier.
    log.clear();
    ASSERT_TRUE(world.server().quitProcess(id));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return process(id) == nullptr; }));
    EXPECT_EQ(log.messages(),
        std::vector<std::string> { QStringLiteral("process churn: -%1").arg(id).toStdString() });
}

TEST_F(ProcessInventoryTest, UnreadableOrNegativePidsAreLeftOut)
{
    const auto negative = world.server().spawnProcess(
        { -5, "org.example.ghost", "Ghost", hal::SilenceSignal {}, 0, false, false });
    // This fault makes the player's pid unreadable. It is in place before activate(), so the first
    // reload already runs into it.
    hal::FaultRule rule;
    rule.call = hal::Call::getPropertyData;
    rule.object = world.player;
    rule.selector = hal::kSelectorProcessPID;
    world.server().injectFault(rule);
    hal::FaultRule bundle;
    bundle.call = hal::Call::getPropertyData;
    bundle.object = world.server().ownProcess();
    bundle.selector = hal::kSelectorProcessBundleID;
    world.server().injectFault(bundle);
    activate();
    // An unreadable bundle identifier does not remove a process, it only leaves the identifier
    // absent; a bad pid does remove it.
    ASSERT_EQ(inventory.processes().size(), 1);
    EXPECT_EQ(inventory.processes()[0].id, world.server().ownProcess());
    EXPECT_EQ(inventory.processes()[0].bundleID, std::nullopt);
    EXPECT_EQ(process(negative), nullptr);
    // The churn line still names all three processes: a failed pid read shows as -1, a negative
    // pid as it is, and a failed bundle read as a question mark.
    const auto expected
        = QStringLiteral("process churn: +%1(pid %2 ?) +%3(pid -1 org.example.player) +%4(pid -5 "
                         "org.example.ghost)")
              .arg(world.server().ownProcess())
              .arg(::getpid())
              .arg(world.player)
              .arg(negative)
              .toStdString();
    EXPECT_EQ(log.messages(), std::vector<std::string> { expected });
}

TEST_F(ProcessInventoryTest, NothingPublishedWhenNoProcessHasAReadablePid)
{
    // No object is set, so the fault applies to the pid of whichever process is asked about.
    hal::FaultRule rule;
    rule.call = hal::Call::getPropertyData;
    rule.selector = hal::kSelectorProcessPID;
    world.server().injectFault(rule);
    inventory.activate();
    // The churn line is written on the listener queue after the reload's reads; wait for it.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !log.messages().empty(); }));
    // Runs whatever the reload may have posted to the main queue, so that a count of 0 means
    // something.
    dispatch::drainMain();
    EXPECT_EQ(publications, 0);
    EXPECT_TRUE(inventory.processes().isEmpty());
}

TEST_F(ProcessInventoryTest, InvalidateWaitsAndStopsEveryReload)
{
    activate();
    inventory.invalidate();
    // A second call must do no harm.
    inventory.invalidate();
    // That nothing happens cannot be waited for. A second inventory on the same server shows when
    // the changes have gone through, and only then is the invalidated one checked.
    ProcessInventory witness;
    int witnessed = 0;
    witness.onUpdate = [&] { ++witnessed; };
    witness.activate();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return witnessed == 1; }));
    ASSERT_TRUE(world.server().setProcessRunningOutput(world.player, false));
    world.server().spawnProcess(
        { world.pids.next(), "org.example.late", "Late", hal::SilenceSignal {}, 0, false, false });
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return witness.processes().size() == 3 && !witness.processes()[1].isRunningOutput; }));
    dispatch::drainMain();
    // The invalidated inventory keeps its last list: two processes, with the player still shown as
    // playing.
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(inventory.processes().size(), 2);
    EXPECT_TRUE(inventory.processes()[1].isRunningOutput);
}

TEST(ProcessInventoryLifetime, DestroyedWhileReloadsArePendingIsHarmless)
{
    EmulatedWorld world;
    for (int i = 0; i < 20; ++i) {
        auto inventory = std::make_unique<ProcessInventory>();
        inventory->activate();
        // The value alternates from round to round, so a reload is likely to be under way when the
        // inventory is destroyed.
        world.server().setProcessRunningOutput(world.player, i % 2 == 0);
        inventory.reset(); // waits for the listener queue; later callbacks find nothing
    }
    // A fresh inventory must still get its first publication, and just one, after the twenty that
    // were destroyed.
    ProcessInventory survivor;
    int published = 0;
    survivor.onUpdate = [&] { ++published; };
    survivor.activate();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return published == 1; }));
    dispatch::drainMain();
    EXPECT_EQ(published, 1);
}
