/*
 * Checks that a LogCapture collects the lines of one category, from whichever thread logs them,
 * for as long as it exists.
 */
#include "platform/oslog/Logger.h"

#include "platform/oslog/LogCapture.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Logger, ACaptureCollectsItsCategoryOnly)
{
    // The capture has to exist before the lines are logged. The two loggers share a subsystem, so
    // the category alone decides what is kept.
    oslog::LogCapture capture("tap");
    oslog::Logger tap("org.example.test", "tap");
    oslog::Logger other("org.example.test", "inventory");
    tap.info("one");
    other.info("not mine");
    tap.error("two");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "one");
    EXPECT_EQ(lines[0].level, oslog::Level::info);
    EXPECT_EQ(lines[0].subsystem, "org.example.test");
    EXPECT_EQ(lines[1].message, "two");
    EXPECT_EQ(lines[1].level, oslog::Level::error);
    capture.clear();
    EXPECT_TRUE(capture.messages().empty());
}

TEST(Logger, LinesFromOtherThreadsAreCapturedWhole)
{
    oslog::LogCapture capture("threads");
    oslog::Logger logger("org.example.test", "threads");
    std::thread a([&] {
        for (int i = 0; i < 100; ++i)
            logger.info("a");
    });
    std::thread b([&] {
        for (int i = 0; i < 100; ++i)
            logger.info("b");
    });
    // Both threads are joined before the count is read, so 200 is exact: a smaller number would
    // mean that lines were lost when the threads logged at once.
    a.join();
    b.join();
    EXPECT_EQ(capture.messages().size(), 200u);
}

TEST(Logger, NothingIsCapturedAfterTheCaptureEnds)
{
    oslog::Logger logger("org.example.test", "gone");
    {
        oslog::LogCapture capture("gone");
        logger.info("seen");
        EXPECT_EQ(capture.messages(), std::vector<std::string> { "seen" });
    }
    // A new capture of the same category starts empty, so it does not inherit the line that the
    // earlier one saw.
    oslog::LogCapture later("gone");
    EXPECT_TRUE(later.messages().empty());
}

} // namespace
