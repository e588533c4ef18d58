#include "platform/hal/pipewire/IOBlockProcessor.h"

#include <algorithm>

namespace hal::pipewire {

IOBlockProcessor::IOBlockProcessor(std::shared_ptr<const IOBlock> block, bool capture)
    : block_(std::move(block))
    , capture_(capture)
{
    audio_.mNumberBuffers = 1;
    none_.mNumberBuffers = 0;
}

void IOBlockProcessor::process(
    float* samples, std::uint32_t frames, std::uint32_t channels, const StreamClock& clock) noexcept
{
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t part = std::min(frames - done, kMaxBlockFrames);
        AudioBuffer& buffer = audio_.mBuffers[0];
        buffer.mNumberChannels = channels;
        buffer.mDataByteSize = part * channels * std::uint32_t(sizeof(float));
        buffer.mData = samples + std::size_t(done) * channels;

        AudioTimeStamp now;
        now.mSampleTime = sampleTime_;
        now.mHostTime = clock.hostTimeNs;
        AudioTimeStamp inputTime = now;
        inputTime.mSampleTime -= part;
        AudioTimeStamp outputTime = now;
        outputTime.mSampleTime += double(clock.delayFrames);
        if (capture_)
            (*block_)(&now, &audio_, &inputTime, &none_, &outputTime);
        else
            (*block_)(&now, &none_, &inputTime, &audio_, &outputTime);
        sampleTime_ += part;
        done += part;
    }
}

} // namespace hal::pipewire
