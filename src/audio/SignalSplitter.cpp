#include "audio/SignalSplitter.h"

#include <utility>

namespace olbrix {

SignalSplitter::SignalSplitter(Rings destinations)
    : destinations_(std::move(destinations))
{
}

void SignalSplitter::setDestinations(Rings destinations)
{
    {
        std::lock_guard guard(lock_);
        destinations_.swap(destinations);
    }
    // `destinations` now holds the old list; it is freed here, outside the lock.
}

int64_t SignalSplitter::destinationCount() const
{
    std::lock_guard guard(lock_);
    return static_cast<int64_t>(destinations_.size());
}

template <typename Write> int64_t SignalSplitter::writeEach(int64_t frames, const Write& write)
{
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock())
        return 0;
    int64_t taken = 0;
    for (const auto& ring : destinations_) {
        if (frames >= 1 && write(*ring) > 0)
            ++taken;
    }
    return taken;
}

int64_t SignalSplitter::write(const float* samples, int64_t frames)
{
    return writeEach(frames, [&](AudioRingBuffer& ring) { return ring.write(samples, frames); });
}

int64_t SignalSplitter::write(const float* samples, int64_t frames, const BlockTime& time)
{
    return writeEach(frames, [&](AudioRingBuffer& ring) { return ring.write(samples, frames, time); });
}

} // namespace olbrix
