#include "platform/au/lv2/Lv2MessageRing.h"

#include <array>
#include <gtest/gtest.h>
#include <thread>

namespace au::lv2 {
namespace {

std::array<std::uint8_t, 24> atomOf(std::uint8_t fill)
{
    std::array<std::uint8_t, 24> bytes {};
    bytes.fill(fill);
    return bytes;
}

TEST(Lv2MessageRing, MessagesComeOutInOrderAcrossTheWrapAndOneThatDoesNotFitIsDroppedWhole)
{
    MessageRing ring(64); // two messages of 8 + 24 bytes
    EXPECT_FALSE(ring.peek());
    for (std::uint8_t round = 0; round < 5; ++round) {
        EXPECT_TRUE(ring.push(4, atomOf(round).data(), 24));
        EXPECT_TRUE(ring.push(5, atomOf(round + 100).data(), 24));
        EXPECT_FALSE(ring.push(6, atomOf(0).data(), 1)) << "full";
        std::array<std::uint8_t, 24> out {};
        ASSERT_EQ(ring.peek()->port, 4U);
        ASSERT_EQ(ring.peek()->size, 24U);
        ring.pop(out.data());
        EXPECT_EQ(out, atomOf(round));
        EXPECT_TRUE(ring.push(7, atomOf(round + 50).data(), 20)) << "room again, written across the end";
        ring.skip();
        ASSERT_EQ(ring.peek()->port, 7U);
        ring.pop(out.data());
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 20),
            std::vector<std::uint8_t>(20, std::uint8_t(round + 50)));
        EXPECT_FALSE(ring.peek());
    }
    EXPECT_FALSE(ring.push(1, atomOf(0).data(), 57)) << "larger than the ring";
}

TEST(Lv2MessageRing, AWriterAndAReaderOnTwoThreadsLoseNothingThatFitted)
{
    MessageRing ring(256);
    constexpr std::uint32_t kCount = 100000;
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < kCount;) {
            if (ring.push(i, &i, sizeof i))
                ++i;
        }
    });
    for (std::uint32_t expected = 0; expected < kCount;) {
        const auto next = ring.peek();
        if (!next)
            continue;
        std::uint32_t value = 0;
        ring.pop(&value);
        ASSERT_EQ(next->port, expected);
        ASSERT_EQ(value, expected);
        ++expected;
    }
    writer.join();
}

} // namespace
} // namespace au::lv2
