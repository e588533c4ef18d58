#include "platform/engine/LostCycles.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::device::LostCycles;

struct Cycle {
    double sampleTime;
    std::uint32_t frames;
    std::uint64_t lost;
};

struct LostCase {
    const char* name;
    std::vector<Cycle> cycles;
};

class LostCyclesTable : public ::testing::TestWithParam<LostCase> { };

TEST_P(LostCyclesTable, CountsTheCyclesTheSampleTimeJumpedOver)
{
    LostCycles rule;
    for (const Cycle& cycle : GetParam().cycles)
        EXPECT_EQ(rule.cycleAt(cycle.sampleTime, cycle.frames), cycle.lost) << "at " << cycle.sampleTime;
}

INSTANTIATE_TEST_SUITE_P(Cases, LostCyclesTable,
    ::testing::Values(LostCase { "first cycle anywhere", { { 5000, 256, 0 } } },
        LostCase { "contiguous", { { 0, 256, 0 }, { 256, 256, 0 }, { 512, 256, 0 } } },
        LostCase { "one skipped", { { 0, 256, 0 }, { 512, 256, 1 }, { 768, 256, 0 } } },
        LostCase { "three skipped", { { 0, 128, 0 }, { 512, 128, 3 } } },
        LostCase { "rounding of a resampled clock", { { 0, 256, 0 }, { 257, 256, 0 }, { 512, 256, 0 } } },
        LostCase { "half a cycle counts as one", { { 0, 256, 0 }, { 384, 256, 1 } } },
        LostCase { "the cycle changes length", { { 0, 256, 0 }, { 256, 1024, 0 }, { 1280, 1024, 0 } } },
        LostCase { "a jump back starts afresh", { { 4096, 256, 0 }, { 0, 256, 0 }, { 256, 256, 0 } } }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
