/*
 * Checks how a SignalSplitter fans one interleaved stereo block out to a list of shared ring
 * buffers. A write offers the block to each ring separately and returns how many rings took
 * something, so a full ring neither blocks nor shortens the others. The list can be replaced as a
 * whole, even while another thread is writing, and the last test covers that case.
 */
#include "audio/SignalSplitter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using olbrix::AudioRingBuffer;
using olbrix::SignalSplitter;

namespace {

std::shared_ptr<AudioRingBuffer> ring(int64_t capacity)
{
    return std::make_shared<AudioRingBuffer>(capacity, 2);
}

// The samples all differ, so a swapped, lost or repeated one shows when the block is read back.
const std::vector<float> kSplitBlock = { 1, 2, 3, 4, 5, 6, 7, 8 }; // 4 stereo frames

} // namespace

TEST(SignalSplitter, CopiesTheBlockIntoEveryRingThatHasRoom)
{
    auto full = ring(4);
    auto empty = ring(8);
    ASSERT_EQ(full->write(kSplitBlock.data(), 4), 4);
    SignalSplitter splitter({ full, empty });
    EXPECT_EQ(splitter.write(kSplitBlock.data(), 4), 1);
    EXPECT_EQ(full->fillLevelFrames(), 4);
    std::vector<float> out(8);
    EXPECT_EQ(empty->read(out.data(), 4), 4);
    EXPECT_EQ(out, kSplitBlock);
}

TEST(SignalSplitter, EachRingTakesWhatFitsIndependently)
{
    auto small = ring(2);
    auto large = ring(8);
    SignalSplitter splitter({ small, large });
    EXPECT_EQ(splitter.write(kSplitBlock.data(), 4), 2); // rings, not frames
    // The small ring keeps 2 of the 4 frames and still counts as served; the rest is lost for that
    // ring alone.
    EXPECT_EQ(small->fillLevelFrames(), 2);
    EXPECT_EQ(large->fillLevelFrames(), 4);
}

TEST(SignalSplitter, NothingToDoCountsZero)
{
    SignalSplitter none;
    EXPECT_EQ(none.write(kSplitBlock.data(), 4), 0);
    EXPECT_EQ(none.destinationCount(), 0);

    auto r = ring(8);
    SignalSplitter one({ r });
    EXPECT_EQ(one.write(kSplitBlock.data(), 0), 0);
    // A negative count is treated like zero and must not reach the ring.
    EXPECT_EQ(one.write(kSplitBlock.data(), -3), 0);
    EXPECT_EQ(r->fillLevelFrames(), 0);
}

TEST(SignalSplitter, SetDestinationsReplacesTheWholeList)
{
    auto a = ring(8);
    auto b = ring(8);
    SignalSplitter splitter({ a });
    splitter.setDestinations({ b, ring(8) });
    EXPECT_EQ(splitter.destinationCount(), 2);
    EXPECT_EQ(splitter.write(kSplitBlock.data(), 4), 2);
    EXPECT_EQ(a->fillLevelFrames(), 0);
    EXPECT_EQ(b->fillLevelFrames(), 4);
}

TEST(SignalSplitter, TheOldListIsReleasedByTheCallThatReplacedIt)
{
    auto a = ring(8);
    std::weak_ptr<AudioRingBuffer> old = a;
    // Moving the pointer in leaves the test with only a weak reference, so the splitter's list is
    // what keeps the ring alive.
    SignalSplitter splitter({ std::move(a) });
    ASSERT_EQ(splitter.write(kSplitBlock.data(), 4), 1);
    splitter.setDestinations({ ring(8) });
    EXPECT_TRUE(old.expired());
}

TEST(SignalSplitter, ReplacingTheListWhileAProducerWritesLosesNoBlock)
{
    // 65536 frames hold exactly the producer's limit of 16384 blocks of 4 frames. A refused block
    // therefore can't be blamed on a full ring.
    auto a = ring(1 << 16);
    auto b = ring(1 << 16);
    SignalSplitter splitter({ a });
    std::atomic<bool> stop { false };
    std::atomic<int64_t> writes { 0 };
    std::atomic<int64_t> accepted { 0 };
    std::thread producer([&] {
        // Never more blocks than one ring holds, whichever ring they go to.
        while (!stop && writes < (int64_t(1) << 14)) {
            accepted += splitter.write(kSplitBlock.data(), 4);
            ++writes;
        }
    });
    // Alternates b, a, b and so on while the producer runs, so writes keep meeting a list that is
    // being swapped.
    for (int i = 0; i < 2000; ++i)
        splitter.setDestinations({ i % 2 ? a : b });
    stop = true;
    // Joining first makes the counters and fill levels final before they are compared.
    producer.join();
    // Every block landed whole in exactly one of the two rings, and none was dropped while the
    // list changed.
    EXPECT_EQ(accepted.load(), writes.load());
    EXPECT_EQ(a->fillLevelFrames() + b->fillLevelFrames(), writes * 4);
}
