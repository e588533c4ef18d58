#include "platform/engine/ReaderCheckpoints.h"

#include <gtest/gtest.h>
#include <vector>

using engine::ReaderCheckpoints;

// Where the updates fall for a take written in blocks of a given size: every quarter second of the
// first second, then every second; never more than a block late.
TEST(ReaderCheckpoints, AQuarterSecondApartInTheFirstSecondThenASecondApart)
{
    const struct {
        int rate;
        std::int64_t block;
        std::vector<std::int64_t> updates; // the take's length at each update, up to 3.5 s
    } cases[] = {
        { 48000, 480, { 12000, 24000, 36000, 48000, 96000, 144000 } },
        { 48000, 4096, { 12288, 24576, 36864, 49152, 98304, 147456 } },
        { 44100, 441, { 11025, 22050, 33075, 44100, 88200, 132300 } },
        { 48000, 60000, { 60000, 120000 } }, // a long block updates once, not to catch up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << c.block);
        ReaderCheckpoints checkpoints(c.rate);
        std::vector<std::int64_t> updates;
        for (std::int64_t length = c.block; length <= c.rate * 7 / 2; length += c.block) {
            if (checkpoints.due(length))
                updates.push_back(length);
        }
        EXPECT_EQ(updates, c.updates);
    }
}
