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

int64_t SignalSplitter::write(const float* samples, int64_t frames)
{
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock())
        return 0;
    int64_t taken = 0;
    for (const auto& ring : destinations_) {
        if (frames >= 1 && ring->write(samples, frames) > 0)
            ++taken;
    }
    return taken;
}

} // namespace olbrix
