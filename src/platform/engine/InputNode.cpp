/*
 * Records from an input device and hands the samples to a tap block; into the graph itself it
 * renders only silence. installTap checks the request against the current device and builds the
 * tap, startIO opens the device with a callback that holds a plain pointer to that tap, and each
 * device cycle is then copied into the tap's one buffer and passed on. Since the callback does not
 * own the tap, the I/O has to stop before the tap is freed.
 */
#include "platform/engine/InputNode.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/RenderPlan.h"
#include "platform/realtime/Section.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

// What the I/O procedure hands each cycle through: the tap's block and a buffer made for its
// largest part, so the I/O thread allocates nothing. Built before the device starts, freed after
// it stopped.
struct InputNode::Tap {
    std::uint32_t bufferSize;
    AudioFormat format;
    TapBlock block;
    std::uint32_t channels;
    std::unique_ptr<PCMBuffer> buffer;
    double sampleTime = 0.0;

    Tap(std::uint32_t size, const AudioFormat& f, TapBlock b)
        : bufferSize(size)
        , format(f)
        , block(std::move(b))
        , channels(f.channelCount())
        , buffer(PCMBuffer::make(f, size))
    {
    }

    // I/O thread: gathers the device's buffers into the tap's buffer, part by part, and hands
    // each part on at once.
    void cycle(const AudioBufferList& input, std::uint32_t frames, std::uint64_t hostTime)
    {
        const realtime::Section section("input block");
        // With a buffer size of 512, a cycle of 1200 frames goes out as parts of 512, 512 and 176
        // frames, at offsets 0, 512 and 1024.
        for (std::uint32_t offset = 0; offset < frames; offset += bufferSize) {
            const std::uint32_t part = std::min(bufferSize, frames - offset);
            gather(input, offset, part);
            buffer->setFrameLength(part);
            // The offset is turned into nanoseconds at the device's rate: at 48000 Hz a part
            // starting at frame 512 is 10666667 ns after the cycle's start. A cycle without a host
            // time must pass the marker on unchanged, as adding to it would make it look like a
            // real time.
            const std::uint64_t partTime = hostTime == kNoHostTime
                ? kNoHostTime
                : hostTime + std::uint64_t(std::llround(double(offset) * 1e9 / format.sampleRate()));
            block(*buffer, sampleTime, partTime);
            sampleTime += part;
        }
    }

    void gather(const AudioBufferList& input, std::uint32_t offset, std::uint32_t frames)
    {
        float* const* planes = buffer->floatChannelData();
        std::uint32_t channel = 0;
        // Channels are numbered on across the device's buffers, so one interleaved stereo buffer
        // and two mono buffers both fill planes 0 and 1. Channels beyond the tap's count are
        // dropped.
        for (std::uint32_t b = 0; b < input.numberBuffers && channel < channels; ++b) {
            const AudioBuffer& buf = input.buffers[b];
            // A buffer that reports 0 channels counts as one, which also keeps the division below
            // from dividing by zero.
            const std::uint32_t width = std::max<std::uint32_t>(1, buf.numberChannels);
            const auto* samples = static_cast<const float*>(buf.data);
            // Whole frames held at 4 bytes a sample: 4096 bytes of 2 channels are 512 frames. A
            // null buffer holds 0, so its channels come out silent and its pointer is never read.
            const std::uint32_t available = buf.data ? buf.dataByteSize / (width * 4) : 0;
            for (std::uint32_t k = 0; k < width && channel < channels; ++k, ++channel)
                for (std::uint32_t i = 0; i < frames; ++i)
                    planes[channel][i]
                        = offset + i < available ? samples[std::size_t(offset + i) * width + k] : 0.0f;
        }
        // The buffer is reused for each part, so planes the device gave nothing for would
        // otherwise repeat older samples.
        for (; channel < channels; ++channel)
            std::memset(planes[channel], 0, std::size_t(frames) * sizeof(float));
    }
};

std::shared_ptr<InputNode> InputNode::make()
{
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<InputNode>(new InputNode());
}

InputNode::~InputNode()
{
    stopIO();
}

void InputNode::render(RenderStep& step, std::uint32_t frames, double)
{
    for (std::uint32_t c = 0; c < step.channels; ++c)
        std::memset(step.planes[c], 0, frames * sizeof(float));
}

std::int32_t InputNode::setProperty(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, const void* data, std::uint32_t size)
{
    return m_device.set(property, scope, element, data, size, m_io.isRunning());
}

std::int32_t InputNode::getProperty(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data, std::uint32_t& size) const
{
    return m_device.get(property, scope, element, data, size);
}

std::optional<std::uint32_t> InputNode::currentDevice() const
{
    return m_device.current();
}

std::optional<AudioFormat> InputNode::inputFormat(std::uint32_t bus) const
{
    const auto id = currentDevice();
    const auto info = (bus == 0 && id) ? device::info(*id) : std::nullopt;
    if (!info || info->inputChannels == 0)
        return std::nullopt;
    return AudioFormat::standard(info->sampleRate, info->inputChannels);
}

void InputNode::installTap(
    std::uint32_t bus, std::uint32_t bufferSize, std::optional<AudioFormat> format, TapBlock block)
{
    if (bus != 0)
        throw EngineError(kEngineErrorInvalidState, "The input node has one bus, 0.");
    if (m_tap)
        throw EngineError(kEngineErrorInvalidState, "A tap is already installed on bus 0.");
    if (bufferSize == 0 || !block)
        throw EngineError(kEngineErrorInvalidState, "A tap needs a buffer size and a block.");
    const auto input = inputFormat(0);
    if (!input)
        throw EngineError(kEngineErrorInvalidState, "The input device has no input channels.");
    // A given format is only compared with the input's; the tap is built with the input's own
    // format either way.
    if (format
        && (format->sampleRate() != input->sampleRate() || format->channelCount() != input->channelCount()))
        throw EngineError(
            kEngineErrorInvalidState, "A tap delivers in the input's own rate and channel count.");
    // Built in a local first, so that a failure here leaves the node without a tap.
    auto tap = std::make_unique<Tap>(bufferSize, *input, std::move(block));
    if (!tap->buffer)
        throw EngineError(kEngineErrorInvalidState, "The tap's buffer could not be made.");
    m_tap = std::move(tap);
}

void InputNode::removeTap(std::uint32_t bus)
{
    if (bus != 0 || !m_tap)
        return;
    // The device's callback uses the tap through a plain pointer, so the I/O must end before the
    // tap is destroyed.
    stopIO();
    m_tap.reset();
}

void InputNode::startIO()
{
    if (!m_tap || m_io.isRunning())
        return;
    const auto id = currentDevice();
    if (!id)
        throw EngineError(kAudioUnitErr_InvalidPropertyValue, "There is no input device to record from.");
    Tap* tap = m_tap.get();
    // Each start counts sample time from 0 again. It is reset before the device starts, because
    // from then on the I/O thread advances it.
    tap->sampleTime = 0.0;
    const std::int32_t status = m_io.start(*id,
        [tap](const AudioBufferList* input, AudioBufferList*, std::uint32_t frames, std::uint64_t hostTime) {
            // A cycle without input is skipped whole: the block is not called and the sample time
            // stays where it was.
            if (input)
                tap->cycle(*input, frames, hostTime);
        });
    // The tap stays installed after a failure, so a later start can try again.
    if (status != 0)
        throw EngineError(status, "The input device could not be started (" + std::to_string(status) + ").");
}

void InputNode::stopIO()
{
    m_io.stop();
}

} // namespace engine
