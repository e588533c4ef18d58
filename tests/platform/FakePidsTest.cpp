/*
 * Checks that made-up process ids count upwards from a given start and step over one reserved id,
 * the running process's own.
 */
#include "platform/hal/FakePids.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(FakePids, CountUpFromTheFirstPassingOverTheRunningProcess)
{
    const struct {
        std::int32_t first;
        std::int32_t own;
        std::vector<std::int32_t> handed;
    } cases[] = {
        { 2101, 1, { 2101, 2102, 2103, 2104 } },
        { 2101, 2101, { 2102, 2103, 2104, 2105 } },
        { 2101, 2103, { 2101, 2102, 2104, 2105 } },
        { 2101, 2104, { 2101, 2102, 2103, 2105 } },
        { 2101, 2105, { 2101, 2102, 2103, 2104 } },
        { 5101, 5100, { 5101, 5102, 5103, 5104 } },
    };
    // With first 2101 and own 2103, the third id would collide, so 2104 takes its place and later
    // ids shift by one.
    for (const auto& c : cases) {
        hal::FakePids pids(c.first, c.own);
        std::vector<std::int32_t> handed;
        for (std::size_t i = 0; i < c.handed.size(); ++i)
            handed.push_back(pids.next());
        EXPECT_EQ(handed, c.handed) << "first " << c.first << ", own " << c.own;
    }
}

TEST(FakePids, NeverHandOutThisProcesssOwnPid)
{
    const auto own = std::int32_t(::getpid());
    // Starting two below makes the third of four draws meet the real pid.
    hal::FakePids pids(own - 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(pids.next(), own);
}

} // namespace
