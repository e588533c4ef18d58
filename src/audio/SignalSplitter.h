#pragma once

#include "audio/AudioRingBuffer.h"
#include "audio/AudioSink.h"

#include <atomic>
#include <memory>
#include <vector>

namespace olbrix {

// The sink a mix gives one source: copies every block into one ring per routed destination.
// The control side replaces the ring list as a whole: it publishes the new list with one atomic
// swap, waits for a write still reading the old one (one block at most) and frees the old list
// itself, so the audio side never locks, never waits and never frees.
class SignalSplitter final : public AudioSink {
public:
    using Rings = std::vector<std::shared_ptr<AudioRingBuffer>>;

    // Control side.
    explicit SignalSplitter(Rings destinations = {});
    ~SignalSplitter() override;
    SignalSplitter(const SignalSplitter&) = delete;
    SignalSplitter& operator=(const SignalSplitter&) = delete;

    // Main thread. Returns once no write uses the old list; the old list is released here.
    void setDestinations(Rings destinations);

    // Main thread.
    int64_t destinationCount() const;

    // Producer (capture) thread, one at a time. Returns the number of rings that took at least
    // one frame.
    int64_t write(const float* samples, int64_t frames) override;
    // The same, passing the block's capture time on to every ring.
    int64_t write(const float* samples, int64_t frames, const BlockTime& time) override;

private:
    template <typename Write> int64_t writeEach(int64_t frames, const Write& write);

    // Owned by the control side; the producer reads the one `m_current` points at.
    std::unique_ptr<const Rings> m_list;
    std::atomic<const Rings*> m_current;
    // The list the producer is reading, if any.
    std::atomic<const Rings*> m_inUse { nullptr };
};

} // namespace olbrix
