// PipeWire's data thread runs our I/O blocks inside a marked section, so the guard every test program
// links stops a block that allocates or locks there.
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "platform/realtime/Section.h"
#include "support/PipeWireWorld.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// What a block saw of the sections around it, kept without allocating.
struct SectionsSeenInBlock {
    std::atomic<const char*> outermost { nullptr };
    std::atomic<int> blocks { 0 };
};

TEST(PipeWireRealtime, EveryIOBlockRunsInsideTheStreamsMarkedSection)
{
    using olbrix::test::PipeWireWorld;
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    for (const std::string uid : { "sinkA", "micA" }) {
        SCOPED_TRACE(uid);
        const hal::ObjectID device = PipeWireWorld::device(uid);
        ASSERT_NE(device, 0u);
        auto seen = std::make_shared<SectionsSeenInBlock>();
        hal::IOProcID proc = nullptr;
        ASSERT_EQ(hal::createIOProcIDWithBlock(&proc, device, dispatch::Queue("test.realtime"),
                      [seen](const hal::AudioTimeStamp*, const hal::AudioBufferList*,
                          const hal::AudioTimeStamp*, hal::AudioBufferList*, const hal::AudioTimeStamp*) {
                          const realtime::Section* section = realtime::Section::current();
                          while (section && section->outer())
                              section = section->outer();
                          seen->outermost.store(
                              section ? section->name() : "none", std::memory_order_relaxed);
                          seen->blocks.fetch_add(1, std::memory_order_release);
                      }),
            hal::kNoError);
        ASSERT_EQ(hal::deviceStart(device, proc), hal::kNoError);
        EXPECT_TRUE(dispatch::pumpMainUntil(
            [&] { return seen->blocks.load(std::memory_order_acquire) >= 2; }, std::chrono::seconds(10)));
        EXPECT_EQ(hal::deviceStop(device, proc), hal::kNoError);
        EXPECT_EQ(hal::destroyIOProcID(device, proc), hal::kNoError);
        const char* outermost = seen->outermost.load();
        EXPECT_STREQ(outermost ? outermost : "no block ran", "stream process");
    }
}

} // namespace
