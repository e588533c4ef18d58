/*
 * Checks a byte ring that carries whole messages, each with a size and a tag, from one thread to
 * another. A message goes in through `push` and comes out through `pop`, or is looked at with
 * `peek` and dropped with `skip`; a push without room and a pop into too small a buffer fail and
 * leave the ring as it was. The first tests run on one thread against a queue of expected
 * messages, and the last one runs a producer against a consumer.
 */
#include "platform/au/lv2/Lv2MessageRing.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace au::test {
namespace {

using lv2::MessageRing;

// Counts up from `first`, so a lost, doubled or shifted byte shows: bytes(4, 9) is 9, 10, 11, 12.
std::vector<std::uint8_t> bytes(std::size_t size, std::uint8_t first)
{
    std::vector<std::uint8_t> made(size);
    std::iota(made.begin(), made.end(), first);
    return made;
}

// Pushes each size in turn (true: it must fit, false: it must be refused), popping after every
// step listed in `popAfter`; every popped message comes back whole and in order.
TEST(Lv2MessageRing, WholeMessagesInOrderAndOnesThatDoNotFitAreRefusedWhole)
{
    struct Step {
        std::uint32_t size;
        bool fits;
        bool popAfter;
    };
    // The sizes add up if each message costs 8 bytes beside its own: 56 + 8 fills the 64, and so
    // do two of 24 + 8, after which not even one byte fits. In "wraps" the first two take 28 and
    // 34 bytes, so the third starts at 62 and runs over the end.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        { "one small", { { 10, true, true } } },
        { "empty message", { { 0, true, true } } },
        { "largest message", { { 56, true, true } } },
        { "one byte over the largest", { { 57, false, false } } },
        { "full, then refused", { { 24, true, false }, { 24, true, false }, { 1, false, false } } },
        // Each pop frees room; messages then wrap past the end of the bytes.
        { "wraps", { { 20, true, true }, { 26, true, false }, { 21, true, true }, { 22, true, true } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRing ring(64);
        ASSERT_EQ(ring.capacity(), 64U);
        std::vector<std::vector<std::uint8_t>> queued;
        // Each message starts with another value, so the two of 24 bytes cannot be mistaken for
        // each other.
        std::uint8_t first = 1;
        for (const auto& step : c.steps) {
            const auto message = bytes(step.size, first++);
            EXPECT_EQ(ring.push(message.data(), step.size), step.fits) << step.size;
            if (step.fits)
                queued.push_back(message);
            if (!step.popAfter)
                continue;
            ASSERT_FALSE(queued.empty());
            // The filler is a value that no message in the table reaches, so a byte left unwritten
            // by `pop` is noticed.
            std::vector<std::uint8_t> out(64, 0xEE);
            EXPECT_EQ(ring.nextSize(), queued.front().size());
            const auto size = ring.pop(out.data(), 64);
            ASSERT_TRUE(size);
            out.resize(*size);
            EXPECT_EQ(out, queued.front());
            queued.erase(queued.begin());
        }
        // Takes out what the steps left: two messages after "full, then refused", one after
        // "wraps".
        std::vector<std::uint8_t> out(64);
        for (const auto& expected : queued) {
            const auto size = ring.pop(out.data(), 64);
            ASSERT_TRUE(size);
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + *size), expected);
        }
        // An empty ring answers with no value, which differs from size 0, a message that may be
        // sent.
        EXPECT_FALSE(ring.nextSize());
        EXPECT_FALSE(ring.pop(out.data(), 64));
    }
}

TEST(Lv2MessageRing, AMessageLargerThanTheRoomGivenStaysOnTheRing)
{
    MessageRing ring(100); // rounded up to 128
    EXPECT_EQ(ring.capacity(), 128U);
    const auto message = bytes(40, 3);
    ASSERT_TRUE(ring.push(message.data(), 40));
    std::vector<std::uint8_t> out(64);
    // The room stated counts, not the vector's 64 bytes: 39 is one too few for the 40 waiting, and
    // the next pop still gets them all.
    EXPECT_FALSE(ring.pop(out.data(), 39));
    EXPECT_EQ(ring.pop(out.data(), 40), 40U);
}

// An editor's messages carry their port: peek tells it without taking the message, skip drops it.
TEST(Lv2MessageRing, EachMessageKeepsItsTagAndASkippedOneIsGoneWhole)
{
    MessageRing ring(64);
    EXPECT_FALSE(ring.peek());
    const auto first = bytes(12, 1);
    const auto second = bytes(20, 50);
    ASSERT_TRUE(ring.push(first.data(), 12, 4));
    ASSERT_TRUE(ring.push(second.data(), 20, 7));
    ASSERT_EQ(ring.peek()->tag, 4U);
    EXPECT_EQ(ring.peek()->size, 12U);
    ring.skip();
    ASSERT_EQ(ring.peek()->tag, 7U);
    std::vector<std::uint8_t> out(20);
    EXPECT_EQ(ring.pop(out.data(), 20), 20U);
    EXPECT_EQ(out, second);
    EXPECT_FALSE(ring.peek());
    ring.skip(); // on an empty ring: nothing
    // A push without a tag gives the message tag 0.
    EXPECT_TRUE(ring.push(first.data(), 12));
    EXPECT_EQ(ring.peek()->tag, 0U);
}

// One producer thread, one consumer thread: every message arrives once, whole, in order.
TEST(Lv2MessageRing, CarriesEveryMessageBetweenTwoThreads)
{
    // Small beside the traffic, so the ring wraps over and over; texts run up to 41 characters,
    // and their changing lengths move the point where a message is split.
    MessageRing ring(256);
    constexpr std::uint32_t kMessages = 20000;
    std::thread producer([&ring] {
        for (std::uint32_t i = 0; i < kMessages;) {
            const std::string text = std::to_string(i) + std::string(i % 37, 'x');
            // `i` moves on only once the message is accepted; a refused one is built and tried
            // again, so none is left out.
            if (ring.push(text.data(), std::uint32_t(text.size())))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    std::vector<char> out(256);
    for (std::uint32_t i = 0; i < kMessages;) {
        const auto size = ring.pop(out.data(), 256);
        if (!size) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(std::string(out.data(), *size), std::to_string(i) + std::string(i % 37, 'x'));
        ++i;
    }
    producer.join();
}

} // namespace
} // namespace au::test
