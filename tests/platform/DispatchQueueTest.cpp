/*
 * Exercises serial queues, the main queue and repeating timers, first on the wall clock and then
 * on a virtual timeline. Work is posted from the test thread, and an empty sync, a pump or an
 * advance of the timeline waits for it before results are read. The fixture installs its timeline
 * process-wide for the length of one test, so time for ordinary queues then moves when the test
 * advances it. Main-queue work runs while the test thread pumps.
 */
#include "platform/dispatch/MainPump.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/dispatch/VirtualTimeline.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(DispatchQueue, RunsBlocksOneAtATimeInSubmissionOrder)
{
    dispatch::Queue queue("test.serial");
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add returns the count before the addition, so a nonzero result means another
            // block was still inside.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            // The vector has no lock of its own; it relies on the queue running one block at a
            // time.
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    // An empty sync works as a barrier: it queues behind the 200 blocks, so on return they have
    // finished with the locals they capture by reference and the vector can be read here.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(queue.label(), "test.serial");
}

TEST(DispatchQueue, SyncWaitsAndRunsInlineWhenAlreadyOnTheQueue)
{
    dispatch::Queue queue("test.sync");
    bool inner = false;
    bool wasCurrent = false;
    queue.sync([&] {
        wasCurrent = queue.isCurrent();
        // Waiting its turn behind the outer block would deadlock, since that block cannot end
        // until this call returns. It must run inline.
        queue.sync([&] { inner = true; });
    });
    EXPECT_TRUE(inner);
    EXPECT_TRUE(wasCurrent);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(DispatchQueue, PendingBlocksRunEvenWhenTheLastHandleGoesAway)
{
    std::atomic<int> ran { 0 };
    {
        dispatch::Queue queue("test.drop");
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ran.fetch_add(1); });
    }
    // The count is read straight after the scope, without a wait, so dropping the last handle has
    // to let the ten pending blocks finish first.
    EXPECT_EQ(ran.load(), 10);
}

TEST(DispatchQueue, AQueueMayDropItsOwnLastHandle)
{
    std::atomic<bool> done { false };
    auto* holder = new dispatch::Queue("test.self");
    holder->async([holder, &done] {
        // The last handle goes away inside one of the queue's own blocks, where waiting for the
        // queue to drain would mean waiting for itself. The flag is set afterwards, so the running
        // block and its captures must outlive the handle.
        delete holder;
        done = true;
    });
    // The deadline turns a hang into a failed expectation.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(done);
}

TEST(DispatchMainQueue, RunsOnTheMainThreadWhenPumped)
{
    const auto mainThread = std::this_thread::get_id();
    // A default-constructed id stands for no thread, so it doubles as the "not run yet" mark that
    // the pump's predicate checks.
    std::thread::id ranOn;
    dispatch::Queue worker("test.poster");
    worker.async([&] { dispatch::Queue::main().async([&] { ranOn = std::this_thread::get_id(); }); });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return ranOn != std::thread::id(); }));
    EXPECT_EQ(ranOn, mainThread);
    // Asked outside any block: being current on the main queue goes with the thread, whereas a
    // serial queue is current only during its blocks.
    EXPECT_TRUE(dispatch::Queue::main().isCurrent());
}

TEST(DispatchMainQueue, PumpGivesUpAfterItsTimeout)
{
    const auto start = std::chrono::steady_clock::now();
    // The predicate cannot become true, so the pump can return only by running out of time, which
    // it reports as false.
    EXPECT_FALSE(dispatch::pumpMainUntil([] { return false; }, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(DispatchWallClock, AsyncAfterAndTimersFollowTheWallClock)
{
    dispatch::Queue queue("test.wall");
    std::atomic<int> ticks { 0 };
    std::atomic<bool> delayed { false };
    queue.asyncAfter(20ms, [&] { delayed = true; });
    dispatch::TimerSource timer(queue, 5ms, [&] { ticks.fetch_add(1); });
    timer.start();
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return delayed.load() && ticks.load() >= 3; }));
    timer.cancel();
    // Lets a tick that was already running or queued at the cancel finish before the count is
    // taken; otherwise it could land later and look like a tick after cancellation.
    queue.sync([] {});
    const int after = ticks.load();
    // Thirty milliseconds is six timer intervals, enough for a timer that survived its cancel to
    // show.
    dispatch::pumpMainUntil([] { return false; }, 30ms);
    EXPECT_EQ(ticks.load(), after);
}

class VirtualTime : public ::testing::Test {
protected:
    // The timeline member is built with the fixture, before SetUp runs. TearDown has to clear the
    // installed one, or later wall-clock tests would wait on a timeline nobody advances.
    void SetUp() override { dispatch::installVirtualTimeline(timeline); }
    void TearDown() override { dispatch::installVirtualTimeline(nullptr); }
    std::shared_ptr<dispatch::VirtualTimeline> timeline = std::make_shared<dispatch::VirtualTimeline>();
};

TEST_F(VirtualTime, AsyncAfterWaitsForTheTimelineAndRunsInDeadlineOrder)
{
    dispatch::Queue a("test.a");
    dispatch::Queue b("test.b");
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    a.asyncAfter(30ms, [&] { note("a30"); });
    b.asyncAfter(10ms, [&] { note("b10"); });
    a.asyncAfter(20ms, [&] { note("a20"); });
    // Twenty real milliseconds pass, beyond the 10 ms deadline of b10, so a queue still following
    // the wall clock would have recorded something.
    dispatch::pumpMainUntil([] { return false; }, 20ms);
    EXPECT_TRUE(order.empty());
    // At virtual 25 ms the 10 ms and 20 ms blocks are due and the 30 ms one is not. They run by
    // deadline across both queues, though a30 was submitted first, and have finished when
    // advanceBy returns.
    timeline->advanceBy(25ms);
    EXPECT_EQ(order, (std::vector<std::string> { "b10", "a20" }));
    // Lands exactly on 30 ms: a deadline equal to the new time counts as due.
    timeline->advanceBy(5ms);
    EXPECT_EQ(order, (std::vector<std::string> { "b10", "a20", "a30" }));
    EXPECT_EQ(timeline->now(), 30ms);
}

TEST_F(VirtualTime, TimerTicksOncePerIntervalOfVirtualTimeAndStopsWhenCancelled)
{
    dispatch::Queue queue("test.tone");
    std::atomic<int> ticks { 0 };
    dispatch::TimerSource timer(queue, 10ms, [&] { ticks.fetch_add(1); });
    timer.start(10ms);
    // With the first tick at 10 ms, the ticks fall at 10, 20, ... 1000 ms, the last on the end of
    // the advance: 100 in total. A tick at 0 would make it 101.
    timeline->advanceBy(1s);
    EXPECT_EQ(ticks.load(), 100);
    timer.cancel();
    timeline->advanceBy(1s);
    EXPECT_EQ(ticks.load(), 100);
}

TEST_F(VirtualTime, TwoTimersInterleaveDeterministically)
{
    dispatch::Queue producer("test.producer");
    dispatch::Queue consumer("test.consumer");
    std::mutex mutex;
    std::vector<char> order;
    dispatch::TimerSource ten(producer, 10ms, [&] {
        std::lock_guard lock(mutex);
        order.push_back('p');
    });
    dispatch::TimerSource twenty(consumer, 20ms, [&] {
        std::lock_guard lock(mutex);
        order.push_back('c');
    });
    ten.start(10ms);
    twenty.start(20ms);
    // Traced: p at 10, cp at 20, p at 30, cp at 40, p at 50, cp at 60.
    timeline->advanceBy(60ms);
    // At 20, 40 and 60 ms the consumer was scheduled first (at start), so it goes first.
    EXPECT_EQ(std::string(order.begin(), order.end()), "pcppcppcp");
}

TEST_F(VirtualTime, TheMainQueueKeepsTheWallClock)
{
    std::atomic<bool> ran { false };
    // The timeline is installed but not advanced here, so this block could not run if the main
    // queue followed it.
    dispatch::Queue::main().asyncAfter(1ms, [&] { ran = true; });
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return ran.load(); }));
}

} // namespace
