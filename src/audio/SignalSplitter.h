#pragma once

#include "audio/AudioRingBuffer.h"
#include "audio/AudioSink.h"

#include <memory>
#include <mutex>
#include <vector>

namespace olbrix {

// The sink a mix gives one source: copies every block into one ring per routed destination.
// The control side replaces the ring list as a whole; the audio side only try-locks and drops the
// block while a replacement is under way.
class SignalSplitter final : public AudioSink {
public:
    using Rings = std::vector<std::shared_ptr<AudioRingBuffer>>;

    // Control side.
    explicit SignalSplitter(Rings destinations = {});

    // Main thread. Waits for the lock; the old list is released here, never on the audio thread.
    void setDestinations(Rings destinations);

    // Main thread. Waits for the lock.
    int64_t destinationCount() const;

    // Producer (capture) thread. Returns the number of rings that took at least one frame, 0 when
    // the list is being replaced at that moment.
    int64_t write(const float* samples, int64_t frames) override;
    // The same, passing the block's capture time on to every ring.
    int64_t write(const float* samples, int64_t frames, const BlockTime& time) override;

private:
    template <typename Write> int64_t writeEach(int64_t frames, const Write& write);

    friend class SignalSplitterTestPeer;

    Rings destinations_;
    mutable std::mutex lock_;
};

} // namespace olbrix
