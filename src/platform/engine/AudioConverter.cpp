/*
 * Wraps one libswresample context that turns PCM blocks of one format into another. The context is
 * built and opened once from both formats, then carries the stream's state between calls. Each
 * conversion first empties what the resampler kept from the call before, then pulls input blocks
 * until the output is full or the input stops. Preparation runs silence through the same context,
 * so it belongs before the first real block.
 */
#include "platform/engine/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <cmath>

namespace engine {

namespace {

// Picks the planar variant when each channel has its own buffer, the packed one when channels are
// interleaved; the planes handed to swr_convert must match this choice.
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

using Planes = std::array<std::uint8_t*, AudioFormat::kMaxChannels>;

// Pointers to each plane of a buffer, advanced by `offset` frames.
Planes planes(const PCMBuffer& buffer, std::uint32_t offset)
{
    const auto& list = buffer.audioBufferList();
    const std::uint32_t bytesPerFrame = buffer.format().bytesPerFrame();
    // Entries past the buffer count stay null, and a list longer than the array is cut to it.
    Planes out {};
    for (std::uint32_t b = 0; b < list.numberBuffers && b < out.size(); ++b)
        out[b] = static_cast<std::uint8_t*>(list.buffers[b].data) + std::size_t(offset) * bytesPerFrame;
    return out;
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::make(const AudioFormat& from, const AudioFormat& to)
{
    if (from.sampleRate() > INT32_MAX || to.sampleRate() > INT32_MAX)
        return nullptr;
    // The resampler takes whole rates: 44100.4 becomes 44100, while 0.4 rounds to 0 and is refused
    // below.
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
    // The context keeps its own copies of the layouts, so both are released before the status is
    // looked at, on success and failure alike.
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
    swr_free(&m_context);
}

bool AudioConverter::prepare(std::uint32_t maximumInputFrames)
{
    // The resampler sizes its buffers on first use and keeps them. Silence of the largest block
    // makes them; dropping what it still holds of that silence leaves the stream where a fresh
    // one starts. A drop is carried out by the next call, which buffers a whole block for it:
    // the second round makes that buffer too, and leaves the same drop pending.
    const auto silence = PCMBuffer::make(m_from, maximumInputFrames);
    // Room for one converted block plus 64 spare frames: 1024 frames from 48000 to 44100 Hz give
    // 940.8, rounded up to 941, so 1005.
    const auto frames
        = std::uint32_t(std::ceil(maximumInputFrames * m_to.sampleRate() / m_from.sampleRate())) + 64;
    const auto output = PCMBuffer::make(m_to, frames);
    if (!silence || !output)
        return false;
    silence->setFrameLength(maximumInputFrames);
    const Planes in = planes(*silence, 0);
    Planes out = planes(*output, 0);
    for (int round = 0; round < 2; ++round) {
        if (swr_convert(m_context, out.data(), int(frames), const_cast<const std::uint8_t**>(in.data()),
                int(maximumInputFrames))
            < 0)
            return false;
        // Asked for in the output rate, because swr_drop_output counts output frames.
        const std::int64_t held = swr_get_delay(m_context, std::lround(m_to.sampleRate()));
        if (held > 0 && swr_drop_output(m_context, int(held)) < 0)
            return false;
    }
    return true;
}

void AudioConverter::reset()
{
    // Closing keeps the options set in make, so initialising again restarts the same conversion
    // with empty buffers.
    swr_close(m_context);
    swr_init(m_context);
}

AudioConverter::OutputStatus AudioConverter::convert(PCMBuffer& output, const InputBlock& input)
{
    if (!(output.format() == m_to))
        return OutputStatus::Error;
    const std::uint32_t capacity = output.frameCapacity();
    std::uint32_t produced = 0;
    // Appends to the output: `produced` gives both the plane offset and the room left, so
    // successive calls never overwrite each other.
    auto drain = [&](const std::uint8_t** in, int inFrames) -> bool {
        Planes outPlanes = planes(output, produced);
        const int n = swr_convert(m_context, outPlanes.data(), int(capacity - produced), in, inFrames);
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
        // Scales the room left to the input rate: 512 free frames at 44100 Hz from a 48000 Hz
        // input need 557.3, so 558 are asked for. Rounding up keeps the request at one frame or
        // more while there is room.
        const auto wanted
            = std::uint32_t(std::ceil((capacity - produced) * m_from.sampleRate() / m_to.sampleRate()));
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
        if (!block || !(block->format() == m_from))
            return OutputStatus::Error;
        Planes inPlanes = planes(*block, 0);
        // A block may hold more than was asked for; what does not fit stays in the resampler and
        // comes out first in the next call.
        if (!drain(const_cast<const std::uint8_t**>(inPlanes.data()), int(block->frameLength())))
            return OutputStatus::Error;
    }
    // Reached also when input ran dry or ended, so the frames made before that are still
    // delivered; the error returns above leave the length untouched.
    output.setFrameLength(produced);
    return result;
}

} // namespace engine
