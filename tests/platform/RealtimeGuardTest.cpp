// The real-time guard every test program runs under (support/main/RealtimeGuard.cpp): inside a
// realtime::Section an allocation, a free or a mutex lock stops the program with the section's name.

#include "platform/realtime/Section.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace {

// Kept where the compiler cannot see it unused, so no allocation below is folded away.
void* volatile sink = nullptr;

// One forbidden act, run inside a section, and the text that the dying process must print.
// EXPECT_DEATH treats that text as a pattern to find in the error output.
struct Breach {
    const char* name;
    std::function<void()> act;
    const char* report;
};

TEST(RealtimeGuardDeathTest, EachBreachInsideASectionAbortsWithTheSectionsName)
{
    // In this style the child process starts the test program afresh and runs this test again up
    // to the death statement, which avoids forking with other threads alive.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static, so the lambdas below can use the mutexes without capturing them.
    static std::mutex mutex;
    static std::shared_mutex shared;
    // The table is built before any section is entered, since building a vector of functions
    // allocates.
    const std::vector<Breach> breaches {
        { "malloc", [] { sink = std::malloc(64); }, "allocation inside \"engine render\"" },
        { "new", [] { sink = new int[16]; }, "allocation inside \"engine render\"" },
        { "vector growth",
            [] {
                std::vector<float> grows;
                // The vector starts empty, so the first push has to allocate.
                grows.push_back(1.0f);
                sink = grows.data();
            },
            "allocation inside \"engine render\"" },
        { "make_shared", [] { sink = std::make_shared<int>(1).get(); },
            "allocation inside \"engine render\"" },
        { "mutex lock", [] { const std::lock_guard lock(mutex); }, "mutex lock inside \"engine render\"" },
        { "try-lock",
            [] {
                // A try-lock does not wait, yet it must be reported as a lock too. The unlock
                // keeps the act well formed should the attempt go through.
                if (mutex.try_lock())
                    mutex.unlock();
            },
            "mutex lock inside \"engine render\"" },
        { "shared lock", [] { const std::shared_lock lock(shared); }, "mutex lock inside \"engine render\"" },
    };
    for (const Breach& breach : breaches) {
        SCOPED_TRACE(breach.name);
        // The section is opened inside the statement, so only the child process enters it and the
        // parent can go on to the next breach.
        EXPECT_DEATH(
            {
                const realtime::Section section("engine render");
                breach.act();
            },
            breach.report);
    }
}

TEST(RealtimeGuardDeathTest, AFreeInsideASectionAbortsToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block is allocated before the section opens, so the free is the first breach and the
    // report cannot be about the allocation.
    EXPECT_DEATH(
        {
            void* block = std::malloc(64);
            sink = block;
            const realtime::Section section("tap block");
            std::free(block);
        },
        "free inside \"tap block\"");
}

TEST(RealtimeGuardDeathTest, TheReportNamesTheRoadThroughNestedSections)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Sections are opened from the outside in, and the report lists them from the innermost out,
    // so the place of the breach comes first.
    EXPECT_DEATH(
        {
            const realtime::Section io("device I/O block");
            const realtime::Section render("engine render");
            const realtime::Section ring("ring read");
            sink = std::malloc(8);
        },
        "allocation inside \"ring read\" within \"engine render\" within \"device I/O block\"");
}

TEST(RealtimeGuardTest, OutsideASectionAndAfterItAllocatingAndLockingAreFree)
{
    std::mutex mutex;
    {
        const realtime::Section section("engine render");
        EXPECT_STREQ(realtime::Section::current()->name(), "engine render");
    }
    // Leaving the scope must clear the current section; otherwise the lock and the allocation
    // below would stop the program.
    EXPECT_EQ(realtime::Section::current(), nullptr);
    const std::lock_guard lock(mutex);
    auto block = std::make_unique<std::vector<float>>(1024, 0.5f);
    sink = block.get();
    EXPECT_EQ(block->size(), 1024u);
}

TEST(RealtimeGuardTest, ASectionOnOneThreadLeavesTheOthersFree)
{
    // Orders the two threads: 1 means the audio thread is inside its section, 2 that the main
    // thread has finished allocating. The allocation below therefore happens while the section is
    // open. Both sides spin on the atomic, because a mutex would itself be a breach on the audio
    // thread.
    std::atomic<int> stage { 0 };
    std::thread audio([&stage] {
        const realtime::Section section("engine render");
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    auto grows = std::make_unique<std::vector<int>>(100, 1);
    sink = grows.get();
    stage.store(2);
    audio.join();
    EXPECT_EQ(grows->size(), 100u);
}

} // namespace
