#pragma once

#include "platform/dispatch/Queue.h"

#include <memory>
#include <string>

namespace dispatch {
class TimerSource;
}

namespace olbrix {

class AudioSink;

// The test tone's producer: every 10 ms, on a serial queue of its own, renders 480 stereo frames
// of a 1 kHz sine at 0.4 (48 kHz) into a sink; what the sink does not take is dropped. Starts at
// construction, which writes the first block itself. Main thread only (construction, stop, destruction).
class ToneProducer final {
public:
    static constexpr double kFrequency = 1000.0;
    static constexpr float kAmplitude = 0.4f;
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockFrames = 480;

    ToneProducer(const std::string& queueLabel, std::shared_ptr<AudioSink> sink);
    ~ToneProducer();
    ToneProducer(const ToneProducer&) = delete;
    ToneProducer& operator=(const ToneProducer&) = delete;

    // Returns once the last block has landed in the sink, so another producer may start writing
    // at once. Any number of times.
    void stop();

private:
    struct Block;
    dispatch::Queue m_queue;
    std::unique_ptr<dispatch::TimerSource> m_timer;
};

} // namespace olbrix
