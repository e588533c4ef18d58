/*
 * Drives AudioRingBuffer first on one thread, for exact counts and contents, then with a writer
 * thread against a reader. Samples are mostly numbered, so a lost, repeated or misplaced frame
 * shows up as a wrong value. The rules held here are that a write takes what fits and says how
 * much, a read gives what is there and says how much, and neither waits. Counts are in frames
 * throughout, while the vectors hold interleaved samples, frames times channels. The threaded
 * tests count mismatches as they go and judge them after the writer has been joined.
 */
#include "audio/AudioRingBuffer.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

using olbrix::AudioRingBuffer;

namespace {

// Mono frames 1, 2, 3 … starting at `first`.
std::vector<float> sequence(float first, int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Makes a single read of at most `room` frames and trims the result to what arrived, so one
// comparison checks count and contents together. With room for 16 and 8 mono frames waiting, 8
// samples come back.
std::vector<float> readAll(AudioRingBuffer& ring, int room)
{
    std::vector<float> out(static_cast<size_t>(room * ring.channelCount()), -1.0f);
    const auto n = ring.read(out.data(), room);
    out.resize(static_cast<size_t>(n * ring.channelCount()));
    return out;
}

} // namespace

TEST(AudioRingBuffer, BlockThatDoesNotFitIsCutShortAndTheRestDropped)
{
    AudioRingBuffer ring(8, 1);
    const auto six = sequence(1, 6);
    ASSERT_EQ(ring.write(six.data(), 6), 6);
    const auto five = sequence(7, 5);
    // Six of eight slots are taken, so only frames 7 and 8 fit.
    EXPECT_EQ(ring.write(five.data(), 5), 2);
    EXPECT_EQ(ring.fillLevelFrames(), 8);
    EXPECT_EQ(readAll(ring, 16), sequence(1, 8));
    // Frames 9 to 11 are gone: the next write starts fresh.
    const auto next = sequence(100, 1);
    ASSERT_EQ(ring.write(next.data(), 1), 1);
    EXPECT_EQ(readAll(ring, 16), std::vector<float>({ 100 }));
}

TEST(AudioRingBuffer, WrappingBlockLandsInTwoPiecesAndReadsBackInOrder)
{
    AudioRingBuffer ring(8, 2);
    std::vector<float> filler(12, 0.5f);
    // Writing and reading six frames empties the ring again but leaves both positions at slot 6,
    // so the next block has to cross the end.
    ASSERT_EQ(ring.write(filler.data(), 6), 6);
    ASSERT_EQ(ring.read(filler.data(), 6), 6);
    const auto block = sequence(1, 10); // 5 stereo frames over slots 6, 7, 0, 1, 2
    ASSERT_EQ(ring.write(block.data(), 5), 5);
    EXPECT_EQ(readAll(ring, 8), block);
}

TEST(AudioRingBuffer, FullRingRefusesAndEmptyRingLeavesBufferAlone)
{
    AudioRingBuffer ring(4, 1);
    const auto four = sequence(1, 4);
    ASSERT_EQ(ring.write(four.data(), 4), 4);
    const auto more = sequence(9, 2);
    // A full ring keeps the old frames and turns the new ones away; the read below finds the first
    // four unchanged.
    EXPECT_EQ(ring.write(more.data(), 2), 0);
    EXPECT_EQ(readAll(ring, 4), four);

    std::vector<float> untouched(4, 7.0f);
    EXPECT_EQ(ring.read(untouched.data(), 4), 0);
    EXPECT_EQ(untouched, std::vector<float>(4, 7.0f));
}

TEST(AudioRingBuffer, PartialReadLeavesTheBufferTailUntouched)
{
    AudioRingBuffer ring(8, 1);
    const auto three = sequence(1, 3);
    ring.write(three.data(), 3);
    std::vector<float> out(5, -1.0f);
    EXPECT_EQ(ring.read(out.data(), 5), 3);
    EXPECT_EQ(out, std::vector<float>({ 1, 2, 3, -1, -1 }));
}

TEST(AudioRingBuffer, NonPositiveFrameCountsDoNothing)
{
    AudioRingBuffer ring(8, 1);
    const auto one = sequence(1, 1);
    // A negative count must not move the write position backwards, which the fill level would
    // show.
    for (int64_t frames : { 0, -1, -4096 }) {
        EXPECT_EQ(ring.write(one.data(), frames), 0) << frames;
        EXPECT_EQ(ring.fillLevelFrames(), 0);
    }
    ring.write(one.data(), 1);
    std::vector<float> out(1, -1.0f);
    // One frame is waiting here, so a result of 0 comes from the count asked for and not from an
    // empty ring.
    for (int64_t frames : { 0, -1 }) {
        EXPECT_EQ(ring.read(out.data(), frames), 0) << frames;
        EXPECT_EQ(ring.fillLevelFrames(), 1);
    }
}

TEST(AudioRingBuffer, DrainEmptiesAndTheNextWriteContinuesWhereTheLastEnded)
{
    AudioRingBuffer ring(8, 1);
    const auto five = sequence(1, 5);
    ring.write(five.data(), 5);
    ring.drain();
    EXPECT_EQ(ring.fillLevelFrames(), 0);
    std::vector<float> out(8, -1.0f);
    EXPECT_EQ(ring.read(out.data(), 8), 0);
    // 5 frames fill slots 5, 6, 7, 0, 1: all 8 fit only if the write started at slot 5 with the ring empty.
    const auto eight = sequence(10, 8);
    EXPECT_EQ(ring.write(eight.data(), 8), 8);
    EXPECT_EQ(readAll(ring, 8), eight);
}

TEST(AudioRingBuffer, CapacityOfOneFrameHoldsOneFrame)
{
    AudioRingBuffer ring(1, 2);
    // Two frames are offered where one fits. The 9.0 pair must not show up in the read, and goes
    // in afterwards, once the read has freed the slot.
    const float frame[] = { 0.25f, -0.25f, 9.0f, 9.0f };
    EXPECT_EQ(ring.write(frame, 2), 1);
    EXPECT_EQ(ring.fillLevelFrames(), 1);
    EXPECT_EQ(readAll(ring, 2), std::vector<float>({ 0.25f, -0.25f }));
    EXPECT_EQ(ring.write(frame + 2, 1), 1);
}

// Both numbers are 64 bits wide so that a shape whose sample count overflows can be written down.
struct BadShape {
    int64_t capacity;
    int64_t channels;
};

// GoogleTest finds this by argument-dependent lookup and prints the shape with it instead of its
// raw bytes.
void PrintTo(const BadShape& shape, std::ostream* os)
{
    *os << shape.capacity << " frames × " << shape.channels;
}

class AudioRingBufferDeath : public ::testing::TestWithParam<BadShape> { };

TEST_P(AudioRingBufferDeath, RefusesConstruction)
{
    // In this style GoogleTest starts the test program anew for the dying statement instead of
    // only forking, which suits a program that also runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto shape = GetParam();
    // The second argument is a pattern that must match what the dying process prints to standard
    // error.
    EXPECT_DEATH(AudioRingBuffer(shape.capacity, shape.channels), "AudioRingBuffer");
}

// Zero, negative and non-power-of-two capacities are refused, and so is a ring without channels.
// In the last shape 2^62 frames times 4 channels is 2^64 samples, one more than 64 bits can count.
INSTANTIATE_TEST_SUITE_P(Shapes, AudioRingBufferDeath,
    ::testing::Values(BadShape { 0, 2 }, BadShape { 3, 2 }, BadShape { 48000, 2 }, BadShape { -8, 2 },
        BadShape { 8, 0 }, BadShape { int64_t(1) << 62, 4 }),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so the capacity of -8 can't be part
        // of one. The index keeps the names apart, as four of the shapes have two channels.
        return "capacity" + std::to_string(info.index) + "_channels" + std::to_string(info.param.channels);
    });

TEST(AudioRingBuffer, ReaderSeesEveryFrameAWriterThreadWrites)
{
    constexpr int64_t kChannels = 2;
    constexpr int64_t kTotalFrames = 2'000'000;
    AudioRingBuffer ring(1024, kChannels);

    std::thread writer([&] {
        // Fixed seeds give the same block sizes in each run; how the two threads interleave still
        // varies.
        std::mt19937 random(1);
        std::uniform_int_distribution<int64_t> blockSize(1, 700);
        std::vector<float> block(700 * kChannels);
        int64_t next = 0;
        while (next < kTotalFrames) {
            // The last block is cut so that the writer ends at exactly kTotalFrames, the number
            // the reader waits for.
            const auto frames = std::min(blockSize(random), kTotalFrames - next);
            // The left sample is the frame number and the right one is half more, so swapped
            // channels show as well. Kept below 2^22, both are exact in a float, which lets the
            // reader compare with != and no tolerance.
            for (int64_t f = 0; f < frames; ++f)
                for (int64_t c = 0; c < kChannels; ++c)
                    block[static_cast<size_t>(f * kChannels + c)]
                        = static_cast<float>((next + f) % (1 << 22)) + (c ? 0.5f : 0.0f);
            const auto taken = ring.write(block.data(), frames);
            next += taken; // the rest of the block was dropped; write it again from frame `next`
            if (taken == 0)
                std::this_thread::yield();
        }
    });

    std::mt19937 random(2);
    std::uniform_int_distribution<int64_t> roomSize(1, 900);
    std::vector<float> out(900 * kChannels);
    int64_t expected = 0;
    int64_t mismatches = 0;
    while (expected < kTotalFrames) {
        // Up to 900 frames are asked for while the ring holds 1,024 and blocks reach 700, so short
        // reads, short writes and wraps all come up.
        const auto n = ring.read(out.data(), roomSize(random));
        for (int64_t f = 0; f < n; ++f) {
            const auto value = static_cast<float>((expected + f) % (1 << 22));
            // Each comparison adds 0 or 1. A failed expectation per sample could print millions of
            // lines.
            mismatches += out[static_cast<size_t>(f * kChannels)] != value;
            mismatches += out[static_cast<size_t>(f * kChannels + 1)] != value + 0.5f;
        }
        expected += n;
        if (n == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ring.fillLevelFrames(), 0);
}

// A stamp names the first frame of the block written with it; skip and the consumed count move
// the reader along the same counter.
TEST(AudioRingBuffer, StampsNameTheFirstFrameOfTheirBlock)
{
    AudioRingBuffer ring(64, 2);
    AudioRingBuffer::Stamp stamp;
    EXPECT_FALSE(ring.latestStamp(stamp)) << "nothing stamped yet";
    const std::vector<float> block(2 * 10, 0.5f);
    ring.write(block.data(), 10);
    EXPECT_FALSE(ring.latestStamp(stamp)) << "a plain write leaves no stamp";
    // Ten unstamped frames are already in, so this block begins at frame 10, counted from the
    // ring's start and not from its fill level.
    ring.write(block.data(), 10, olbrix::BlockTime { 7000, 9000 });
    ASSERT_TRUE(ring.latestStamp(stamp));
    EXPECT_EQ(stamp.firstFrame, 10);
    EXPECT_EQ(stamp.time.firstFrameHostTime, 7000u);
    EXPECT_EQ(stamp.time.deliveredHostTime, 9000u);
    EXPECT_EQ(ring.largestBlockFrames(), 10);
    // Skips the first block and half of the second. Of the 20 frames written 5 are left, which is
    // as far as the skip of 100 gets.
    EXPECT_EQ(ring.skip(15), 15);
    EXPECT_EQ(ring.consumedFrames(), 15);
    EXPECT_EQ(ring.skip(100), 5) << "no further than what was written";
    EXPECT_EQ(ring.fillLevelFrames(), 0);
}

// A reader on another thread never sees a stamp half written: its times always match its frame.
TEST(AudioRingBuffer, AReaderThreadNeverSeesAHalfWrittenStamp)
{
    AudioRingBuffer ring(1024, 1);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        std::vector<float> block(32, 0.0f);
        for (int i = 0; i < 20000; ++i) {
            const auto first = std::uint64_t(i) * 32;
            // Both times are worked out from the block's first frame: the block at frame 96
            // carries 96000 and 96001. A stamp put together from two blocks breaks that relation.
            ring.write(block.data(), 32, olbrix::BlockTime { first * 1000, first * 1000 + 1 });
            // Keeping the fill at 512 or less before the next 32 frames means that no write into
            // the 1,024 is cut short. A short write would put the ring's frame count behind
            // `first` and make good stamps look wrong.
            while (ring.fillLevelFrames() > 512)
                std::this_thread::yield();
        }
        done = true;
    });
    int mismatches = 0;
    int seen = 0;
    float scratch[64];
    // The reader has to go on reading until the writer is done, because the writer waits for room
    // in the ring.
    while (!done) {
        AudioRingBuffer::Stamp stamp;
        if (ring.latestStamp(stamp)) {
            ++seen;
            if (stamp.time.firstFrameHostTime != std::uint64_t(stamp.firstFrame) * 1000
                || stamp.time.deliveredHostTime != stamp.time.firstFrameHostTime + 1)
                ++mismatches;
        }
        ring.read(scratch, 64);
    }
    writer.join();
    // Without a single stamp seen, a count of zero mismatches would prove nothing.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(mismatches, 0);
}
