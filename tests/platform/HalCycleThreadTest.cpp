// The emulated server runs every I/O block on its clock's one thread, one after another, and a
// procedure stopped or destroyed from another thread is left by its block before the call returns.

#include "platform/dispatch/MainPump.h"
#include "platform/hal/EmulatedServer.h"
#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using olbrix::test::EmulatedWorld;

namespace {

// Builds an I/O block that records which threads it runs on and how many blocks are inside at
// once. It captures its arguments by reference, so they must outlive the procedure it is given to.
hal::IOBlock noting(std::mutex& mutex, std::set<std::thread::id>& threads, std::atomic<int>& inside,
    std::atomic<int>& most, std::atomic<int>& calls)
{
    return [&](auto, auto, auto, auto, auto) {
        // The increment yields the number of blocks inside, this one included, so a peak of 1
        // means no two overlapped.
        most = std::max(most.load(), ++inside);
        {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        ++calls;
        --inside;
    };
}

} // namespace

TEST(HalCycleThread, InVirtualTimeEveryBlockRunsOnTheAdvancingThreadOneAtATime)
{
    EmulatedWorld world;
    // Its sub-devices are also driven directly below, so the speakers and the USB interface are in
    // use both alone and through the aggregate.
    const hal::Dictionary desc { { "name", "Both" }, { "uid", "agg.both" }, { "private", true },
        { "subdevices",
            hal::PropertyArray { hal::Dictionary { { "uid", "test.speakers" } },
                hal::Dictionary { { "uid", "test.usb" } } } } };
    hal::ObjectID aggregate = 0;
    ASSERT_EQ(hal::createAggregateDevice(desc, &aggregate), hal::kNoError);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    std::atomic<int> calls = 0;
    const hal::ObjectID devices[] = { world.speakers, world.usb, world.microphone, aggregate };
    std::vector<hal::IOProcID> procs(std::size(devices));
    for (std::size_t i = 0; i < std::size(devices); ++i) {
        // Each on a queue of its own: the queue names no thread the block runs on.
        ASSERT_EQ(hal::createIOProcIDWithBlock(&procs[i], devices[i], dispatch::Queue("test.cycle"),
                      noting(mutex, threads, inside, most, calls)),
            hal::kNoError);
        ASSERT_EQ(hal::deviceStart(devices[i], procs[i]), hal::kNoError);
    }
    world.advance(0.5);
    for (std::size_t i = 0; i < std::size(devices); ++i) {
        // The procedures go before the aggregate they were created on, and before the locals their
        // blocks refer to.
        hal::deviceStop(devices[i], procs[i]);
        hal::destroyIOProcID(devices[i], procs[i]);
    }
    hal::destroyAggregateDevice(aggregate);
    // A total over four devices. With 512 frames at 48000 a second, half a second holds about 47
    // cycles, so 40 per device leaves a margin.
    EXPECT_GT(calls.load(), 4 * 40) << "every device cycled for half a second";
    // Exactly one id, the test's own: advance runs the blocks itself instead of handing them to
    // the queues' threads.
    EXPECT_EQ(threads, std::set<std::thread::id> { std::this_thread::get_id() });
    EXPECT_EQ(most.load(), 1);
}

TEST(HalCycleThread, InRealTimeAStopReturnsOnceTheBlockInFlightHasLeftIt)
{
    hal::EmulatedServer::Options options;
    options.clock = hal::EmulatedServer::Clock::realTime;
    options.monitorSeconds = 0;
    // Held by pointer so that the server can be destroyed in mid-test, before the final count is
    // read.
    auto owned = std::make_unique<hal::EmulatedServer>(options);
    hal::EmulatedServer& server = *owned;
    hal::DeviceDescription desc;
    desc.uid = "rt.out";
    desc.name = "Out";
    desc.outputStreams = { 2 };
    // About 1.3 ms at 48000 frames a second, far less than the block's 50 ms, so another cycle is
    // already due whenever the block returns.
    desc.bufferFrames = 64;
    const hal::ObjectID device = server.addDevice(desc);
    std::promise<void> entered;
    std::atomic<bool> first = true;
    std::atomic<bool> inBlock = false;
    std::atomic<int> callsAfterStop = 0;
    std::atomic<bool> stopped = false;
    hal::IOProcID proc = nullptr;
    ASSERT_EQ(server.createIOProcIDWithBlock(&proc, device, dispatch::Queue("test.rt"),
                  [&](auto, auto, auto, auto, auto) {
                      // The flag is raised after deviceStop has returned, so a call that sees it
                      // began too late.
                      if (stopped)
                          ++callsAfterStop;
                      inBlock = true;
                      // The block runs repeatedly but a promise can be fulfilled only once; a
                      // second set_value would throw.
                      if (first.exchange(false))
                          entered.set_value();
                      // Long enough that a stop that did not wait would return inside it.
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      inBlock = false;
                  }),
        hal::kNoError);
    ASSERT_EQ(server.deviceStart(device, proc), hal::kNoError);
    // Makes sure the stop below meets a block in flight. Without this wait, it could come before
    // the first cycle and prove nothing.
    entered.get_future().wait();
    EXPECT_EQ(server.deviceStop(device, proc), hal::kNoError);
    stopped = true;
    EXPECT_FALSE(inBlock.load()) << "deviceStop returned while the block still ran";
    EXPECT_EQ(server.destroyIOProcID(device, proc), hal::kNoError);
    owned.reset(); // joins the clock's thread: no block runs after this
    EXPECT_EQ(callsAfterStop.load(), 0);
}

TEST(HalCycleThread, InRealTimeEveryCycleKeepsItsOwnTimeAndNoneRunsBeforeIt)
{
    // The server's clock starts with it, so a block's host time is at most the wall time since this.
    const auto origin = std::chrono::steady_clock::now();
    hal::EmulatedServer::Options options;
    options.clock = hal::EmulatedServer::Clock::realTime;
    options.monitorSeconds = 0;
    hal::EmulatedServer server(options);
    hal::DeviceDescription desc;
    desc.uid = "rt.times";
    desc.outputStreams = { 2 };
    desc.bufferFrames = 480; // 10 ms
    const hal::ObjectID device = server.addDevice(desc);
    // Pairs the time a cycle claims with the wall time at which its block actually ran.
    struct Cycle {
        hal::AudioTimeStamp now;
        std::chrono::nanoseconds ranAt;
    };
    constexpr std::size_t kCycles = 40;
    std::vector<Cycle> seen;
    // Room for 160 cycles up front. The block stops recording at capacity, so the vector does not
    // reallocate on the clock's thread however long the pump takes.
    seen.reserve(kCycles * 4);
    std::mutex mutex;
    hal::IOProcID proc = nullptr;
    ASSERT_EQ(server.createIOProcIDWithBlock(&proc, device, dispatch::Queue("test.rt"),
                  [&](const hal::AudioTimeStamp* now, auto, auto, auto, auto) {
                      const std::lock_guard lock(mutex);
                      if (seen.size() < seen.capacity())
                          seen.push_back({ *now, std::chrono::steady_clock::now() - origin });
                  }),
        hal::kNoError);
    ASSERT_EQ(server.deviceStart(device, proc), hal::kNoError);
    // Takes the lock because the block appends from the server's thread while the pump polls here.
    const auto count = [&] {
        const std::lock_guard lock(mutex);
        return seen.size();
    };
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return count() >= kCycles; }));
    server.deviceStop(device, proc);
    server.destroyIOProcID(device, proc);

    // The procedure has been stopped and destroyed, so the vector is read without the lock. Times
    // are compared with the first cycle, not the previous one, so small errors would add up and
    // show.
    for (std::size_t k = 1; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].now.mSampleTime - seen[0].now.mSampleTime, 480.0 * double(k));
        const auto step = std::int64_t(seen[k].now.mHostTime - seen[0].now.mHostTime);
        // 480 frames at 48000 a second is 10 ms, or 10e6 ns; cycle 3 must lie 30e6 ns after cycle
        // 0, give or take 1 ns for rounding.
        EXPECT_NEAR(double(step), 10e6 * double(k), 1.0) << "host time ns";
    }
    for (const Cycle& cycle : seen)
        EXPECT_LE(std::chrono::nanoseconds(cycle.now.mHostTime), cycle.ranAt);
}
