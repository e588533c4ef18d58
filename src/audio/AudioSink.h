#pragma once

#include <cstdint>

namespace olbrix {

// Where a producer (a tap's I/O block, an input converter, a test tone) writes interleaved float
// blocks. Holders keep the sink alive with a std::shared_ptr.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Called on the producer's audio thread. `samples` holds frames × the sink's channel count
    // samples. Returns how much was accepted; each implementation says in what unit.
    virtual int64_t write(const float* samples, int64_t frames) = 0;
};

} // namespace olbrix
