/*
 * Hands a stream's interleaved samples to an I/O block, in parts if a cycle is long, with a sample
 * time that runs on from call to call.
 */
#include "platform/hal/pipewire/IOBlockProcessor.h"

#include <algorithm>

namespace hal::pipewire {

IOBlockProcessor::IOBlockProcessor(std::shared_ptr<const IOBlock> block, bool capture)
    : m_block(std::move(block))
    , m_capture(capture)
{
    m_audio.mNumberBuffers = 1;
    m_none.mNumberBuffers = 0;
}

void IOBlockProcessor::process(
    float* samples, std::uint32_t frames, std::uint32_t channels, const StreamClock& clock) noexcept
{
    // 10000 frames go out as 4096, 4096 and 1808, each part starting where the last ended.
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t part = std::min(frames - done, kMaxBlockFrames);
        AudioBuffer& buffer = m_audio.mBuffers[0];
        buffer.mNumberChannels = channels;
        buffer.mDataByteSize = part * channels * std::uint32_t(sizeof(float));
        buffer.mData = samples + std::size_t(done) * channels;

        // Parts of one cycle differ in sample time but share its host time.
        const auto times = blockTimes(m_sampleTime, part, clock);
        if (m_capture)
            (*m_block)(&times.now, &m_audio, &times.input, &m_none, &times.output);
        else
            (*m_block)(&times.now, &m_none, &times.input, &m_audio, &times.output);
        m_sampleTime += part;
        done += part;
    }
}

} // namespace hal::pipewire
