#pragma once

#include <cstdint>

namespace olbrix {

// When a block was captured, on the audio server's host clock (nanoseconds): the time of its first
// frame, and the time it was handed over (on hardware one block later than the first frame); and the
// clock it was captured on (the device's clock domain, 0 when not known). A reader on another clock
// uses the times to place the block; a reader on the same clock takes it frame for frame.
struct BlockTime {
    std::uint64_t firstFrameHostTime = 0;
    std::uint64_t deliveredHostTime = 0;
    std::uint32_t clockDomain = 0;
};

// Where a producer (a tap's I/O block, an input converter, a test tone) writes interleaved float
// blocks. Holders keep the sink alive with a std::shared_ptr.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Called on the producer's audio thread. `samples` holds frames × the sink's channel count
    // samples. Returns how much was accepted; each implementation says in what unit.
    virtual int64_t write(const float* samples, int64_t frames) = 0;

    // The same, for a producer that knows when the block was captured. Sinks that have no use for
    // the time take the block as the plain write does.
    virtual int64_t write(const float* samples, int64_t frames, const BlockTime& time)
    {
        (void)time;
        return write(samples, frames);
    }
};

} // namespace olbrix
