// Planted on purpose to show the ThreadSanitizer run catches a race whose one side runs from the
// Qt event loop; removed again once shown.
#include "platform/dispatch/MainPump.h"
#include "platform/dispatch/Queue.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

int g_planted = 0; // written by both threads with nothing between them

TEST(PlantedRace, AWorkerAndAMainQueueBlockWriteOneCounter)
{
    std::atomic<bool> ran { false };
    dispatch::Queue::main().async([&] {
        g_planted += 1;
        ran = true;
    });
    std::thread worker([] { g_planted += 2; });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return ran.load(); }, std::chrono::seconds(5)));
    worker.join();
}

} // namespace
