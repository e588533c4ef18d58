#pragma once

#include "audio/AudioSink.h"

#include <atomic>
#include <cstdint>

namespace olbrix {

// Lock-free single-producer, single-consumer queue of interleaved 32-bit float frames.
// A ring of N frames holds N frames; the counters only grow, a frame's slot is counter & mask.
// One producer thread and one consumer thread at a time; the class does not guard against more.
class AudioRingBuffer final : public AudioSink {
public:
    // Control side. Stops the process unless capacityFrames is a positive power of two, channelCount
    // is at least 1 and the storage's byte size fits.
    AudioRingBuffer(int64_t capacityFrames, int64_t channelCount);
    ~AudioRingBuffer() override;

    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    // Producer thread only. Takes as many leading frames as fit and drops the rest of the block;
    // returns the frames taken.
    int64_t write(const float* samples, int64_t frames) override;
    // The same, and remembers when the block's first frame was captured (the latest stamp only).
    int64_t write(const float* samples, int64_t frames, const BlockTime& time) override;

    // Consumer thread only. Copies up to `frames` of the oldest unread frames; returns the frames
    // copied and leaves the caller's buffer beyond them untouched.
    int64_t read(float* into, int64_t frames);

    // Consumer side only, while no read runs: discards everything unread.
    void drain();
    // Consumer thread only. Discards up to `frames` of the oldest unread frames; returns how many.
    int64_t skip(int64_t frames);

    // Where the latest stamped block stands in the stream: its first frame's counter value and its
    // capture times.
    struct Stamp {
        int64_t firstFrame = 0;
        BlockTime time;
    };
    // Consumer side. False until a stamped block was written (or when a write is being stamped
    // over and over while this reads, which a reader one cycle later never sees).
    bool latestStamp(Stamp& into) const;
    // Consumer side: frames read or drained since construction (the counter a stamp is on).
    int64_t consumedFrames() const { return m_consumed.load(std::memory_order_relaxed); }
    // Consumer side: the largest block the producer has written (0 before the first).
    int64_t largestBlockFrames() const { return m_largestBlock.load(std::memory_order_relaxed); }

    // Any thread.
    int64_t fillLevelFrames() const;
    int64_t capacityFrames() const { return m_capacityFrames; }
    int64_t channelCount() const { return m_channelCount; }

private:
    const int64_t m_capacityFrames;
    const int64_t m_channelCount;
    const int64_t m_mask;
    float* const m_storage;
    // Apart on their own cache lines so the two sides do not bounce one line between cores.
    alignas(64) std::atomic<int64_t> m_written { 0 };
    alignas(64) std::atomic<int64_t> m_consumed { 0 };
    // Producer-owned: the latest stamp behind a sequence counter (odd while being written).
    alignas(64) std::atomic<uint64_t> m_stampSequence { 0 };
    std::atomic<int64_t> m_stampFrame { 0 };
    std::atomic<uint64_t> m_stampFirstTime { 0 };
    std::atomic<uint64_t> m_stampDeliveredTime { 0 };
    std::atomic<uint32_t> m_stampClockDomain { 0 };
    std::atomic<int64_t> m_largestBlock { 0 };
};

} // namespace olbrix
