#include "platform/engine/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <vector>

namespace engine {

namespace {

AVSampleFormat sampleFormat(const AudioFormat& format)
{
    const bool planar = !format.isInterleaved();
    switch (format.commonFormat()) {
    case CommonFormat::Float32:
        return planar ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
    case CommonFormat::Float64:
        return planar ? AV_SAMPLE_FMT_DBLP : AV_SAMPLE_FMT_DBL;
    case CommonFormat::Int16:
        return planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
    case CommonFormat::Int32:
        return planar ? AV_SAMPLE_FMT_S32P : AV_SAMPLE_FMT_S32;
    }
    return AV_SAMPLE_FMT_NONE;
}

// Pointers to each plane of a buffer, advanced by `offset` frames.
void planes(const PCMBuffer& buffer, std::uint32_t offset, std::vector<std::uint8_t*>& out)
{
    const auto& list = buffer.audioBufferList();
    const std::uint32_t bytesPerFrame = buffer.format().bytesPerFrame();
    out.clear();
    for (std::uint32_t b = 0; b < list.numberBuffers; ++b)
        out.push_back(static_cast<std::uint8_t*>(list.buffers[b].data) + std::size_t(offset) * bytesPerFrame);
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::make(const AudioFormat& from, const AudioFormat& to)
{
    if (from.sampleRate() > INT32_MAX || to.sampleRate() > INT32_MAX)
        return nullptr;
    const int inRate = int(std::lround(from.sampleRate()));
    const int outRate = int(std::lround(to.sampleRate()));
    if (inRate <= 0 || outRate <= 0)
        return nullptr;
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, int(from.channelCount()));
    av_channel_layout_default(&outLayout, int(to.channelCount()));
    SwrContext* context = nullptr;
    int status = swr_alloc_set_opts2(
        &context, &outLayout, sampleFormat(to), outRate, &inLayout, sampleFormat(from), inRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (status < 0 || !context)
        return nullptr;
    if (swr_init(context) < 0) {
        swr_free(&context);
        return nullptr;
    }
    return std::unique_ptr<AudioConverter>(new AudioConverter(from, to, context));
}

AudioConverter::~AudioConverter()
{
    swr_free(&context_);
}

void AudioConverter::reset()
{
    swr_close(context_);
    swr_init(context_);
}

AudioConverter::OutputStatus AudioConverter::convert(PCMBuffer& output, const InputBlock& input)
{
    if (!(output.format() == to_))
        return OutputStatus::Error;
    const std::uint32_t capacity = output.frameCapacity();
    std::vector<std::uint8_t*> outPlanes;
    std::vector<std::uint8_t*> inPlanes;
    std::uint32_t produced = 0;
    auto drain = [&](const std::uint8_t** in, int inFrames) -> bool {
        planes(output, produced, outPlanes);
        const int n = swr_convert(context_, outPlanes.data(), int(capacity - produced), in, inFrames);
        if (n < 0)
            return false;
        produced += std::uint32_t(n);
        return true;
    };

    // What the resampler still holds from the previous call comes first.
    const std::uint8_t* none[AudioFormat::kMaxChannels] = {};
    if (!drain(none, 0))
        return OutputStatus::Error;
    OutputStatus result = OutputStatus::HaveData;
    while (produced < capacity) {
        const auto wanted
            = std::uint32_t(std::ceil((capacity - produced) * from_.sampleRate() / to_.sampleRate()));
        InputStatus status = InputStatus::NoDataNow;
        const PCMBuffer* block = input(wanted, status);
        if (status == InputStatus::NoDataNow) {
            result = OutputStatus::InputRanDry;
            break;
        }
        if (status == InputStatus::EndOfStream) {
            if (!drain(nullptr, 0))
                return OutputStatus::Error;
            result = OutputStatus::EndOfStream;
            break;
        }
        if (!block || !(block->format() == from_))
            return OutputStatus::Error;
        planes(*block, 0, inPlanes);
        if (!drain(const_cast<const std::uint8_t**>(inPlanes.data()), int(block->frameLength())))
            return OutputStatus::Error;
    }
    output.setFrameLength(produced);
    return result;
}

} // namespace engine
