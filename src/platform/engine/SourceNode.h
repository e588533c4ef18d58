#pragma once

#include "platform/engine/AudioBufferList.h"
#include "platform/engine/AudioFormat.h"
#include "platform/engine/Node.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// A node whose audio comes from a render callback. The callback runs on the render thread: it
// must fill `frames` frames of every buffer of the list (one per channel, 32-bit float) without
// allocating, locking or logging. `isSilence` may be set as a hint; the buffers are read anyway.
// A non-zero return is an error: the cycle plays silence for this node.
class SourceNode final : public Node {
public:
    using RenderBlock = std::function<std::int32_t(
        bool& isSilence, double sampleTime, std::uint32_t frames, AudioBufferList& output)>;

    static std::shared_ptr<SourceNode> make(const AudioFormat& format, RenderBlock block);

    const AudioFormat& format() const { return m_format; }
    std::uint32_t numberOfInputs() const override { return 0; }
    void render(RenderStep& step, std::uint32_t frames, double sampleTime) override;

private:
    SourceNode(const AudioFormat& format, RenderBlock block)
        : m_format(format)
        , m_block(std::move(block))
    {
    }

    AudioFormat m_format;
    const RenderBlock m_block;
};

} // namespace engine
