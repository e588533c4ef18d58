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

const std::vector<float> kBlock = { 1, 2, 3, 4, 5, 6, 7, 8 }; // 4 stereo frames

} // namespace

TEST(SignalSplitter, CopiesTheBlockIntoEveryRingThatHasRoom)
{
    auto full = ring(4);
    auto empty = ring(8);
    ASSERT_EQ(full->write(kBlock.data(), 4), 4);
    SignalSplitter splitter({ full, empty });
    EXPECT_EQ(splitter.write(kBlock.data(), 4), 1);
    EXPECT_EQ(full->fillLevelFrames(), 4);
    std::vector<float> out(8);
    EXPECT_EQ(empty->read(out.data(), 4), 4);
    EXPECT_EQ(out, kBlock);
}

TEST(SignalSplitter, EachRingTakesWhatFitsIndependently)
{
    auto small = ring(2);
    auto large = ring(8);
    SignalSplitter splitter({ small, large });
    EXPECT_EQ(splitter.write(kBlock.data(), 4), 2); // rings, not frames
    EXPECT_EQ(small->fillLevelFrames(), 2);
    EXPECT_EQ(large->fillLevelFrames(), 4);
}

TEST(SignalSplitter, NothingToDoCountsZero)
{
    SignalSplitter none;
    EXPECT_EQ(none.write(kBlock.data(), 4), 0);
    EXPECT_EQ(none.destinationCount(), 0);

    auto r = ring(8);
    SignalSplitter one({ r });
    EXPECT_EQ(one.write(kBlock.data(), 0), 0);
    EXPECT_EQ(one.write(kBlock.data(), -3), 0);
    EXPECT_EQ(r->fillLevelFrames(), 0);
}

TEST(SignalSplitter, SetDestinationsReplacesTheWholeList)
{
    auto a = ring(8);
    auto b = ring(8);
    SignalSplitter splitter({ a });
    splitter.setDestinations({ b, ring(8) });
    EXPECT_EQ(splitter.destinationCount(), 2);
    EXPECT_EQ(splitter.write(kBlock.data(), 4), 2);
    EXPECT_EQ(a->fillLevelFrames(), 0);
    EXPECT_EQ(b->fillLevelFrames(), 4);
}

namespace olbrix {
// Holds the splitter's lock the way setDestinations() does while it swaps the list.
class SignalSplitterTestPeer {
public:
    static std::mutex& lock(SignalSplitter& splitter) { return splitter.lock_; }
};
} // namespace olbrix
using olbrix::SignalSplitterTestPeer;

TEST(SignalSplitter, DropsTheBlockForEveryRingWhileTheListIsBeingReplaced)
{
    auto a = ring(8);
    auto b = ring(8);
    SignalSplitter splitter({ a, b });
    {
        std::lock_guard held(SignalSplitterTestPeer::lock(splitter));
        EXPECT_EQ(splitter.write(kBlock.data(), 4), 0);
    }
    EXPECT_EQ(a->fillLevelFrames(), 0);
    EXPECT_EQ(b->fillLevelFrames(), 0);
    EXPECT_EQ(splitter.write(kBlock.data(), 4), 2);
}

TEST(SignalSplitter, ReplacingTheListWhileAProducerWritesLosesOnlyWholeBlocks)
{
    auto a = ring(1 << 16);
    SignalSplitter splitter({ a });
    std::atomic<bool> stop { false };
    std::atomic<int64_t> accepted { 0 };
    std::thread producer([&] {
        while (!stop) {
            accepted += splitter.write(kBlock.data(), 4);
        }
    });
    for (int i = 0; i < 2000; ++i)
        splitter.setDestinations({ a });
    stop = true;
    producer.join();
    // Capacity is a multiple of the block, so every accepted block landed whole and nothing else did.
    EXPECT_EQ(a->fillLevelFrames(), accepted * 4);
}
