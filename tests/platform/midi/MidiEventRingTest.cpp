#include "platform/midi/pipewire/MidiEventRing.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using Taken = std::tuple<std::uint64_t, std::vector<std::uint8_t>, bool>;

std::vector<Taken> drained(midi::pipewire::MidiEventRing& ring)
{
    std::vector<Taken> taken;
    ring.drain([&](std::uint64_t time, std::span<const std::uint8_t> bytes, bool afterGap, std::uint32_t) {
        taken.emplace_back(time, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), afterGap);
    });
    return taken;
}

// Events come out in order, across the end of the ring, also empty ones.
TEST(MidiEventRing, EventsComeOutInOrderAcrossTheRingsEnd)
{
    midi::pipewire::MidiEventRing ring(40); // two 15-byte records fit, a third wraps
    const std::vector<std::uint8_t> note { 0x90, 60, 100 };
    for (std::uint64_t round = 0; round < 5; ++round) {
        ASSERT_TRUE(ring.push(round, note));
        ASSERT_TRUE(ring.push(round + 100, {}));
        EXPECT_EQ(drained(ring), (std::vector<Taken> { { round, note, false }, { round + 100, {}, false } }));
    }
    EXPECT_TRUE(drained(ring).empty());
}

// A full ring drops the event whole, and the next one that fits says that something was lost.
TEST(MidiEventRing, AnEventThatDoesNotFitIsDroppedAndTheNextCarriesTheGap)
{
    midi::pipewire::MidiEventRing ring(32);
    const std::vector<std::uint8_t> bytes(10, 0x42);
    ASSERT_TRUE(ring.push(1, bytes)); // 22 of 32
    EXPECT_FALSE(ring.push(2, bytes));
    EXPECT_FALSE(ring.push(3, std::vector<std::uint8_t>(40, 0x42))) << "larger than the ring";
    EXPECT_EQ(drained(ring), (std::vector<Taken> { { 1, bytes, false } }));
    ASSERT_TRUE(ring.push(4, std::vector<std::uint8_t> { 0xB0 }));
    ASSERT_TRUE(ring.push(5, std::vector<std::uint8_t> { 7, 1 }));
    EXPECT_EQ(drained(ring), (std::vector<Taken> { { 4, { 0xB0 }, true }, { 5, { 7, 1 }, false } }));
}

} // namespace
