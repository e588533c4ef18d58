#pragma once

#include "platform/hal/Server.h"
#include "platform/hal/pipewire/PipeWireStream.h"

#include <array>
#include <memory>

namespace hal::pipewire {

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
