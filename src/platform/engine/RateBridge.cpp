#include "platform/engine/RateBridge.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>

namespace engine {

RateBridge::RateBridge(double graphRate, double deviceRate, std::uint32_t channels, std::uint32_t capacity)
    : m_graphRate(graphRate)
    , m_deviceRate(deviceRate)
    , m_channels(channels)
    , m_capacity(capacity)
    , m_storage(std::size_t(channels) * capacity, 0.0f)
    , m_cursor(channels)
    , m_input(channels)
{
    for (std::uint32_t c = 0; c < channels; ++c)
        m_planes.push_back(m_storage.data() + std::size_t(c) * capacity);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, int(channels));
    if (swr_alloc_set_opts2(&m_context, &layout, AV_SAMPLE_FMT_FLTP, int(std::lround(deviceRate)), &layout,
            AV_SAMPLE_FMT_FLTP, int(std::lround(graphRate)), 0, nullptr)
            < 0
        || swr_init(m_context) < 0)
        swr_free(&m_context);
    av_channel_layout_uninit(&layout);
    warmUp();
}

// Silence through the resampler here, on the main thread, so that its working buffers are
// allocated before the render thread first calls it: one block with room for all its output,
// then one with almost no room, which makes the resampler keep the block in its input buffer
// (a render pass may leave it a backlog), then that backlog drained. Every output is taken
// whole, so nothing but a history of zeros stays behind.
void RateBridge::warmUp()
{
    if (!m_context)
        return;
    const auto outFrames = std::size_t(std::ceil(m_capacity * m_deviceRate / m_graphRate)) + 256;
    std::vector<float> silence(std::size_t(m_channels) * m_capacity, 0.0f);
    std::vector<float> sink(std::size_t(m_channels) * outFrames, 0.0f);
    for (std::uint32_t c = 0; c < m_channels; ++c) {
        m_input[c] = reinterpret_cast<const std::uint8_t*>(silence.data() + std::size_t(c) * m_capacity);
        m_cursor[c] = reinterpret_cast<std::uint8_t*>(sink.data() + std::size_t(c) * outFrames);
    }
    swr_convert(m_context, m_cursor.data(), int(outFrames), m_input.data(), int(m_capacity));
    swr_convert(m_context, m_cursor.data(), 1, m_input.data(), int(m_capacity));
    const std::uint8_t* none[64] = {};
    while (swr_convert(m_context, m_cursor.data(), int(outFrames), none, 0) > 0) { }
}

RateBridge::~RateBridge()
{
    swr_free(&m_context);
}

float* const* RateBridge::render(std::uint32_t frames, Pull pull, void* context)
{
    std::uint32_t produced = 0;
    auto convert = [&](const std::uint8_t** in, int count) {
        for (std::uint32_t c = 0; c < m_channels; ++c)
            m_cursor[c] = reinterpret_cast<std::uint8_t*>(m_planes[c] + produced);
        const int n = swr_convert(m_context, m_cursor.data(), int(frames - produced), in, count);
        if (n > 0)
            produced += std::uint32_t(n);
        return n >= 0;
    };
    const std::uint8_t* none[64] = {};
    convert(none, 0);
    // Each pass asks the graph for what the missing output needs at its rate, so the
    // resampler's backlog stays within a few frames.
    for (int pass = 0; pass < 4 && produced < frames; ++pass) {
        const double needed = (frames - produced) * m_graphRate / m_deviceRate;
        const auto pullFrames = std::min<std::uint32_t>(m_capacity, std::uint32_t(std::ceil(needed)) + 1);
        float* const* in = pull(context, pullFrames);
        for (std::uint32_t c = 0; c < m_channels; ++c)
            m_input[c] = reinterpret_cast<const std::uint8_t*>(in[c]);
        if (!convert(m_input.data(), int(pullFrames)))
            break;
    }
    for (std::uint32_t c = 0; c < m_channels; ++c)
        std::memset(m_planes[c] + produced, 0, (frames - produced) * sizeof(float));
    return m_planes.data();
}

} // namespace engine
