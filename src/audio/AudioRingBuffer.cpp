#include "audio/AudioRingBuffer.h"

#include "platform/realtime/Section.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace olbrix {

namespace {

// Returns the storage, or stops the process: a bad size here is a programming error.
float* allocateStorage(int64_t capacityFrames, int64_t channelCount)
{
    const bool powerOfTwo = capacityFrames > 0 && (capacityFrames & (capacityFrames - 1)) == 0;
    if (!powerOfTwo || channelCount < 1) {
        std::fprintf(stderr, "AudioRingBuffer: capacity %lld frames × %lld channels is not allowed\n",
            static_cast<long long>(capacityFrames), static_cast<long long>(channelCount));
        std::abort();
    }
    constexpr auto maxSamples = std::numeric_limits<size_t>::max() / sizeof(float);
    if (static_cast<uint64_t>(capacityFrames) > maxSamples / static_cast<uint64_t>(channelCount)) {
        std::fprintf(stderr, "AudioRingBuffer: %lld frames × %lld channels do not fit in memory\n",
            static_cast<long long>(capacityFrames), static_cast<long long>(channelCount));
        std::abort();
    }
    return new float[static_cast<size_t>(capacityFrames * channelCount)]();
}

} // namespace

AudioRingBuffer::AudioRingBuffer(int64_t capacityFrames, int64_t channelCount)
    : capacityFrames_(capacityFrames)
    , channelCount_(channelCount)
    , mask_(capacityFrames - 1)
    , storage_(allocateStorage(capacityFrames, channelCount))
{
}

AudioRingBuffer::~AudioRingBuffer()
{
    delete[] storage_;
}

int64_t AudioRingBuffer::write(const float* samples, int64_t frames)
{
    const realtime::Section section("ring write");
    if (frames < 1)
        return 0;
    if (frames > largestBlock_.load(std::memory_order_relaxed))
        largestBlock_.store(frames, std::memory_order_relaxed);
    const int64_t written = written_.load(std::memory_order_relaxed);
    const int64_t consumed = consumed_.load(std::memory_order_acquire);
    const int64_t free = capacityFrames_ - (written - consumed);
    if (free < 1)
        return 0;
    const int64_t n = std::min(free, frames);
    const int64_t slot = written & mask_;
    const int64_t first = std::min(n, capacityFrames_ - slot);
    const auto frameBytes = static_cast<size_t>(channelCount_) * sizeof(float);
    std::memcpy(storage_ + slot * channelCount_, samples, static_cast<size_t>(first) * frameBytes);
    if (n > first)
        std::memcpy(storage_, samples + first * channelCount_, static_cast<size_t>(n - first) * frameBytes);
    written_.store(written + n, std::memory_order_release);
    return n;
}

int64_t AudioRingBuffer::write(const float* samples, int64_t frames, const BlockTime& time)
{
    if (frames < 1)
        return 0;
    // Stamped before the frames are published, so a reader that sees them sees their stamp. All
    // sequentially consistent: a reader whose two sequence loads agree read no half-written stamp.
    const uint64_t sequence = stampSequence_.load(std::memory_order_relaxed);
    stampSequence_.store(sequence + 1);
    stampFrame_.store(written_.load(std::memory_order_relaxed));
    stampFirstTime_.store(time.firstFrameHostTime);
    stampDeliveredTime_.store(time.deliveredHostTime);
    stampSequence_.store(sequence + 2);
    return write(samples, frames);
}

bool AudioRingBuffer::latestStamp(Stamp& into) const
{
    // The producer stamps once a cycle, so a reader that meets a stamp being written succeeds on
    // its next try.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint64_t before = stampSequence_.load();
        if (before == 0)
            return false;
        if (before & 1)
            continue;
        Stamp stamp;
        stamp.firstFrame = stampFrame_.load();
        stamp.time.firstFrameHostTime = stampFirstTime_.load();
        stamp.time.deliveredHostTime = stampDeliveredTime_.load();
        if (stampSequence_.load() == before) {
            into = stamp;
            return true;
        }
    }
    return false;
}

int64_t AudioRingBuffer::read(float* into, int64_t frames)
{
    const realtime::Section section("ring read");
    if (frames < 1)
        return 0;
    const int64_t consumed = consumed_.load(std::memory_order_relaxed);
    const int64_t written = written_.load(std::memory_order_acquire);
    const int64_t available = written - consumed;
    if (available == 0)
        return 0;
    const int64_t n = std::min(available, frames);
    const int64_t slot = consumed & mask_;
    const int64_t first = std::min(n, capacityFrames_ - slot);
    const auto frameBytes = static_cast<size_t>(channelCount_) * sizeof(float);
    std::memcpy(into, storage_ + slot * channelCount_, static_cast<size_t>(first) * frameBytes);
    if (n > first)
        std::memcpy(into + first * channelCount_, storage_, static_cast<size_t>(n - first) * frameBytes);
    consumed_.store(consumed + n, std::memory_order_release);
    return n;
}

void AudioRingBuffer::drain()
{
    consumed_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
}

int64_t AudioRingBuffer::skip(int64_t frames)
{
    if (frames < 1)
        return 0;
    const int64_t consumed = consumed_.load(std::memory_order_relaxed);
    const int64_t written = written_.load(std::memory_order_acquire);
    const int64_t n = std::min(written - consumed, frames);
    consumed_.store(consumed + n, std::memory_order_release);
    return n;
}

int64_t AudioRingBuffer::fillLevelFrames() const
{
    // Consumed first: loaded the other way round, a read in between could make the difference negative.
    const int64_t consumed = consumed_.load(std::memory_order_acquire);
    const int64_t written = written_.load(std::memory_order_acquire);
    return std::max<int64_t>(0, written - consumed);
}

} // namespace olbrix
