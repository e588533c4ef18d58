#pragma once

#include "platform/hal/Server.h"
#include "platform/hal/pipewire/PipeWireStream.h"

#include <array>
#include <memory>

namespace hal::pipewire {

/// The three times an I/O block is handed for a part of `frames` starting at `sampleTime`: now, when
/// its input was heard and when its output will be.
struct BlockTimes {
    AudioTimeStamp now;
    AudioTimeStamp input;
    AudioTimeStamp output;
};

inline BlockTimes blockTimes(double sampleTime, std::uint32_t frames, const StreamClock& clock) noexcept
{
    BlockTimes times;
    times.now.mSampleTime = sampleTime;
    times.now.mHostTime = clock.hostTimeNs;
    times.input = times.now;
    times.input.mSampleTime -= frames;
    times.output = times.now;
    times.output.mSampleTime += double(clock.delayFrames);
    return times;
}

/// Hands a stream's audio to an I/O block as the platform's buffer lists: one buffer of interleaved
/// channels in the stream's direction, none in the other. Cycles longer than the engine's largest
/// block are handed over in parts. `process` runs on the data thread and allocates nothing.
class IOBlockProcessor final : public StreamProcessor {
public:
    static constexpr std::uint32_t kMaxBlockFrames = 4096;

    IOBlockProcessor(std::shared_ptr<const IOBlock> block, bool capture);
    void process(float* samples, std::uint32_t frames, std::uint32_t channels,
        const StreamClock& clock) noexcept override;

private:
    std::shared_ptr<const IOBlock> m_block;
    bool m_capture = false;
    AudioBufferList m_audio {};
    AudioBufferList m_none {};
    double m_sampleTime = 0;
};

} // namespace hal::pipewire
