#include "platform/engine/RateBridge.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>

namespace engine {

RateBridge::RateBridge(double graphRate, double deviceRate, std::uint32_t channels, std::uint32_t capacity)
    : graphRate_(graphRate)
    , deviceRate_(deviceRate)
    , channels_(channels)
    , capacity_(capacity)
    , storage_(std::size_t(channels) * capacity, 0.0f)
    , cursor_(channels)
    , input_(channels)
{
    for (std::uint32_t c = 0; c < channels; ++c)
        planes_.push_back(storage_.data() + std::size_t(c) * capacity);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, int(channels));
    if (swr_alloc_set_opts2(&context_, &layout, AV_SAMPLE_FMT_FLTP, int(std::lround(deviceRate)), &layout,
            AV_SAMPLE_FMT_FLTP, int(std::lround(graphRate)), 0, nullptr)
            < 0
        || swr_init(context_) < 0)
        swr_free(&context_);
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
    if (!context_)
        return;
    const auto outFrames = std::size_t(std::ceil(capacity_ * deviceRate_ / graphRate_)) + 256;
    std::vector<float> silence(std::size_t(channels_) * capacity_, 0.0f);
    std::vector<float> sink(std::size_t(channels_) * outFrames, 0.0f);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        input_[c] = reinterpret_cast<const std::uint8_t*>(silence.data() + std::size_t(c) * capacity_);
        cursor_[c] = reinterpret_cast<std::uint8_t*>(sink.data() + std::size_t(c) * outFrames);
    }
    swr_convert(context_, cursor_.data(), int(outFrames), input_.data(), int(capacity_));
    swr_convert(context_, cursor_.data(), 1, input_.data(), int(capacity_));
    const std::uint8_t* none[64] = {};
    while (swr_convert(context_, cursor_.data(), int(outFrames), none, 0) > 0) { }
}

RateBridge::~RateBridge()
{
    swr_free(&context_);
}

float* const* RateBridge::render(std::uint32_t frames, Pull pull, void* context)
{
    std::uint32_t produced = 0;
    auto convert = [&](const std::uint8_t** in, int count) {
        for (std::uint32_t c = 0; c < channels_; ++c)
            cursor_[c] = reinterpret_cast<std::uint8_t*>(planes_[c] + produced);
        const int n = swr_convert(context_, cursor_.data(), int(frames - produced), in, count);
        if (n > 0)
            produced += std::uint32_t(n);
        return n >= 0;
    };
    const std::uint8_t* none[64] = {};
    convert(none, 0);
    // Each pass asks the graph for what the missing output needs at its rate, so the
    // resampler's backlog stays within a few frames.
    for (int pass = 0; pass < 4 && produced < frames; ++pass) {
        const double needed = (frames - produced) * graphRate_ / deviceRate_;
        const auto pullFrames = std::min<std::uint32_t>(capacity_, std::uint32_t(std::ceil(needed)) + 1);
        float* const* in = pull(context, pullFrames);
        for (std::uint32_t c = 0; c < channels_; ++c)
            input_[c] = reinterpret_cast<const std::uint8_t*>(in[c]);
        if (!convert(input_.data(), int(pullFrames)))
            break;
    }
    for (std::uint32_t c = 0; c < channels_; ++c)
        std::memset(planes_[c] + produced, 0, (frames - produced) * sizeof(float));
    return planes_.data();
}

} // namespace engine
