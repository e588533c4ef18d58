/*
 * Checks when a growing count is worth a log line, by feeding counts and made-up times to a
 * CountLogPace and comparing each answer, so no test has to wait.
 */
#include "app/chain/CountLogPace.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using olbrix::CountLogPace;
using namespace std::chrono_literals;

struct Reading {
    std::chrono::milliseconds at;
    quint64 count;
    bool logged;
};

struct PaceCase {
    const char* name;
    std::vector<Reading> readings;
};

class CountLogPaceTable : public ::testing::TestWithParam<PaceCase> { };

TEST_P(CountLogPaceTable, LogsAGrowingCountAtMostOncePerInterval)
{
    // One pace serves all readings of a case, so each answer depends on those before it.
    CountLogPace pace;
    // Starting an hour past the clock's zero keeps every reading away from a default time point.
    const auto start = CountLogPace::Clock::time_point {} + 1h;
    for (const Reading& reading : GetParam().readings)
        EXPECT_EQ(pace.shouldLog(reading.count, start + reading.at), reading.logged)
            << reading.count << " at " << reading.at.count() << " ms";
}

// In the fourth case the 5 held back at 250 ms is still news at 10 s, since the last line told 1;
// at 10250 ms it is not.
INSTANTIATE_TEST_SUITE_P(Cases, CountLogPaceTable,
    ::testing::Values(PaceCase { "nothing counted", { { 0ms, 0, false }, { 250ms, 0, false } } },
        PaceCase { "the first growth at once", { { 0ms, 0, false }, { 250ms, 3, true } } },
        PaceCase { "a burst is one line",
            { { 0ms, 1, true }, { 250ms, 5, false }, { 500ms, 9, false }, { 9750ms, 12, false } } },
        PaceCase { "growth held back is told after the interval",
            { { 0ms, 1, true }, { 250ms, 5, false }, { 10s, 5, true }, { 10250ms, 5, false } } },
        PaceCase { "no growth, no line after the interval", { { 0ms, 2, true }, { 20s, 2, false } } }),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(CountLogPace, AResetRunCountsFromNothing)
{
    CountLogPace pace;
    const auto now = CountLogPace::Clock::time_point {} + 1h;
    EXPECT_TRUE(pace.shouldLog(40, now));
    pace.reset();
    // Without the reset, 1 after 40 would be no growth, and one second too soon.
    EXPECT_TRUE(pace.shouldLog(1, now + 1s));
}

} // namespace
