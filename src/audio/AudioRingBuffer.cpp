/*
 * Moves interleaved float frames from one thread to another through a power-of-two array, without
 * locks. The producer copies samples in and then advances `m_written`; the consumer copies them
 * out and then advances `m_consumed`; each side stores only its own counter and loads the other's
 * with acquire to pair with the release store. As the counters are masked only to find a slot,
 * full and empty stay distinct: their difference is the capacity or 0. A timed write also
 * publishes a stamp on the same counter, guarded by a sequence number.
 */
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
    // A power of two has a single bit set, so clearing the lowest set bit leaves 0: 8 & 7 is 0,
    // but 6 & 5 is 4. The slot mask depends on this.
    const bool powerOfTwo = capacityFrames > 0 && (capacityFrames & (capacityFrames - 1)) == 0;
    if (!powerOfTwo || channelCount < 1) {
        std::fprintf(stderr, "AudioRingBuffer: capacity %lld frames × %lld channels is not allowed\n",
            static_cast<long long>(capacityFrames), static_cast<long long>(channelCount));
        std::abort();
    }
    constexpr auto maxSamples = std::numeric_limits<size_t>::max() / sizeof(float);
    // Dividing instead of multiplying keeps the test itself from overflowing; once it passes, the
    // product in the allocation fits too.
    if (static_cast<uint64_t>(capacityFrames) > maxSamples / static_cast<uint64_t>(channelCount)) {
        std::fprintf(stderr, "AudioRingBuffer: %lld frames × %lld channels do not fit in memory\n",
            static_cast<long long>(capacityFrames), static_cast<long long>(channelCount));
        std::abort();
    }
    return new float[static_cast<size_t>(capacityFrames * channelCount)]();
}

} // namespace

AudioRingBuffer::AudioRingBuffer(int64_t capacityFrames, int64_t channelCount)
    : m_capacityFrames(capacityFrames)
    , m_channelCount(channelCount)
    , m_mask(capacityFrames - 1)
    , m_storage(allocateStorage(capacityFrames, channelCount))
{
}

AudioRingBuffer::~AudioRingBuffer()
{
    delete[] m_storage;
}

int64_t AudioRingBuffer::write(const float* samples, int64_t frames)
{
    const realtime::Section section("ring write");
    if (frames < 1)
        return 0;
    // A separate load and store is enough for this maximum, as only the producer writes it. The
    // size offered is noted even when the ring takes less.
    if (frames > m_largestBlock.load(std::memory_order_relaxed))
        m_largestBlock.store(frames, std::memory_order_relaxed);
    // The producer's own counter needs no ordering; the acquire on the other one ensures the
    // consumer has finished copying out of the slots about to be overwritten.
    const int64_t written = m_written.load(std::memory_order_relaxed);
    const int64_t consumed = m_consumed.load(std::memory_order_acquire);
    const int64_t free = m_capacityFrames - (written - consumed);
    if (free < 1)
        return 0;
    const int64_t n = std::min(free, frames);
    const int64_t slot = written & m_mask;
    // The run may wrap: with a capacity of 8, slot 6 and n = 5, `first` is 2, so two frames go to
    // slots 6 and 7 and three to slots 0 to 2.
    const int64_t first = std::min(n, m_capacityFrames - slot);
    const auto frameBytes = static_cast<size_t>(m_channelCount) * sizeof(float);
    std::memcpy(m_storage + slot * m_channelCount, samples, static_cast<size_t>(first) * frameBytes);
    if (n > first)
        std::memcpy(m_storage, samples + first * m_channelCount, static_cast<size_t>(n - first) * frameBytes);
    // Published after the copies; any earlier, the consumer could read samples not yet written.
    m_written.store(written + n, std::memory_order_release);
    return n;
}

int64_t AudioRingBuffer::write(const float* samples, int64_t frames, const BlockTime& time)
{
    if (frames < 1)
        return 0;
    // Stamped before the frames are published, so a reader that sees them sees their stamp. All
    // sequentially consistent: a reader whose two sequence loads agree read no half-written stamp.
    const uint64_t sequence = m_stampSequence.load(std::memory_order_relaxed);
    m_stampSequence.store(sequence + 1);
    m_stampFrame.store(m_written.load(std::memory_order_relaxed));
    m_stampFirstTime.store(time.firstFrameHostTime);
    m_stampDeliveredTime.store(time.deliveredHostTime);
    m_stampClockDomain.store(time.clockDomain);
    m_stampSequence.store(sequence + 2);
    return write(samples, frames);
}

bool AudioRingBuffer::latestStamp(Stamp& into) const
{
    // The producer stamps once a cycle, so a reader that meets a stamp being written succeeds on
    // its next try.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint64_t before = m_stampSequence.load();
        if (before == 0)
            return false;
        // Odd means a stamp is half written. This uses up one attempt, so the time spent here
        // stays bounded.
        if (before & 1)
            continue;
        Stamp stamp;
        stamp.firstFrame = m_stampFrame.load();
        stamp.time.firstFrameHostTime = m_stampFirstTime.load();
        stamp.time.deliveredHostTime = m_stampDeliveredTime.load();
        stamp.time.clockDomain = m_stampClockDomain.load();
        // An unchanged sequence means the fields belong to one block; otherwise they may mix two
        // and are dropped, leaving `into` as it was.
        if (m_stampSequence.load() == before) {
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
    const int64_t consumed = m_consumed.load(std::memory_order_relaxed);
    const int64_t written = m_written.load(std::memory_order_acquire);
    const int64_t available = written - consumed;
    if (available == 0)
        return 0;
    const int64_t n = std::min(available, frames);
    const int64_t slot = consumed & m_mask;
    const int64_t first = std::min(n, m_capacityFrames - slot);
    const auto frameBytes = static_cast<size_t>(m_channelCount) * sizeof(float);
    std::memcpy(into, m_storage + slot * m_channelCount, static_cast<size_t>(first) * frameBytes);
    if (n > first)
        std::memcpy(into + first * m_channelCount, m_storage, static_cast<size_t>(n - first) * frameBytes);
    // Released after the copy, since this hands the slots back to the producer for overwriting.
    m_consumed.store(consumed + n, std::memory_order_release);
    return n;
}

void AudioRingBuffer::drain()
{
    m_consumed.store(m_written.load(std::memory_order_acquire), std::memory_order_release);
}

int64_t AudioRingBuffer::skip(int64_t frames)
{
    if (frames < 1)
        return 0;
    const int64_t consumed = m_consumed.load(std::memory_order_relaxed);
    const int64_t written = m_written.load(std::memory_order_acquire);
    const int64_t n = std::min(written - consumed, frames);
    m_consumed.store(consumed + n, std::memory_order_release);
    return n;
}

int64_t AudioRingBuffer::fillLevelFrames() const
{
    // Consumed first: loaded the other way round, a read in between could make the difference negative.
    const int64_t consumed = m_consumed.load(std::memory_order_acquire);
    const int64_t written = m_written.load(std::memory_order_acquire);
    // An older consumed count can overstate the fill: if frames are read and replaced between the
    // two loads, the result may even exceed the capacity.
    return std::max<int64_t>(0, written - consumed);
}

} // namespace olbrix
