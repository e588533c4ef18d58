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

    // Consumer thread only. Copies up to `frames` of the oldest unread frames; returns the frames
    // copied and leaves the caller's buffer beyond them untouched.
    int64_t read(float* into, int64_t frames);

    // Consumer side only, while no read runs: discards everything unread.
    void drain();

    // Any thread.
    int64_t fillLevelFrames() const;
    int64_t capacityFrames() const { return capacityFrames_; }
    int64_t channelCount() const { return channelCount_; }

private:
    const int64_t capacityFrames_;
    const int64_t channelCount_;
    const int64_t mask_;
    float* const storage_;
    // Apart on their own cache lines so the two sides do not bounce one line between cores.
    alignas(64) std::atomic<int64_t> written_ { 0 };
    alignas(64) std::atomic<int64_t> consumed_ { 0 };
};

} // namespace olbrix
