#include "platform/engine/InputNode.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/RenderPlan.h"
#include "platform/realtime/Section.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <semaphore>
#include <string>

namespace engine {

// What the I/O procedure and the tap thread share: a single-producer, single-consumer ring of
// interleaved frames and a semaphore that wakes the tap thread. Built before the device starts,
// freed after both sides stopped.
struct InputNode::Tap {
    std::uint32_t bufferSize;
    AudioFormat format;
    TapBlock block;
    std::uint32_t channels;
    std::uint64_t capacity; // frames, a power of two
    std::vector<float> ring;
    std::atomic<std::uint64_t> written { 0 };
    std::atomic<std::uint64_t> consumed { 0 };
    std::atomic<std::uint64_t> dropped { 0 };
    std::counting_semaphore<> wake { 0 };
    std::atomic<bool> stop { false };
    std::unique_ptr<PCMBuffer> buffer;

    Tap(std::uint32_t size, const AudioFormat& f, TapBlock b)
        : bufferSize(size)
        , format(f)
        , block(std::move(b))
        , channels(f.channelCount())
        , capacity(std::bit_ceil(std::uint64_t(size) * 16))
        , ring(capacity * channels, 0.0f)
        , buffer(PCMBuffer::make(f, size))
    {
    }

    // I/O thread: gathers the device's buffers frame by frame into the ring.
    void push(const AudioBufferList& input, std::uint32_t frames)
    {
        const std::uint64_t w = written.load(std::memory_order_relaxed);
        const std::uint64_t used = w - consumed.load(std::memory_order_acquire);
        if (capacity - used < frames) {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::uint32_t channel = 0;
        for (std::uint32_t b = 0; b < input.numberBuffers && channel < channels; ++b) {
            const AudioBuffer& buf = input.buffers[b];
            const std::uint32_t width = std::max<std::uint32_t>(1, buf.numberChannels);
            const auto* samples = static_cast<const float*>(buf.data);
            const std::uint32_t available = buf.data ? buf.dataByteSize / (width * 4) : 0;
            for (std::uint32_t k = 0; k < width && channel < channels; ++k, ++channel)
                for (std::uint32_t i = 0; i < frames; ++i)
                    ring[((w + i) & (capacity - 1)) * channels + channel]
                        = i < available ? samples[std::size_t(i) * width + k] : 0.0f;
        }
        for (; channel < channels; ++channel)
            for (std::uint32_t i = 0; i < frames; ++i)
                ring[((w + i) & (capacity - 1)) * channels + channel] = 0.0f;
        written.store(w + frames, std::memory_order_release);
        wake.release();
    }

    // Tap thread: hands every whole block to the tap block.
    void run()
    {
        double sampleTime = 0.0;
        while (!stop.load(std::memory_order_acquire)) {
            wake.try_acquire_for(std::chrono::milliseconds(20));
            for (;;) {
                const std::uint64_t r = consumed.load(std::memory_order_relaxed);
                if (written.load(std::memory_order_acquire) - r < bufferSize)
                    break;
                float* const* planes = buffer->floatChannelData();
                for (std::uint32_t i = 0; i < bufferSize; ++i) {
                    const float* frame = &ring[((r + i) & (capacity - 1)) * channels];
                    for (std::uint32_t c = 0; c < channels; ++c)
                        planes[c][i] = frame[c];
                }
                consumed.store(r + bufferSize, std::memory_order_release);
                buffer->setFrameLength(bufferSize);
                const realtime::Section section("input block");
                block(*buffer, sampleTime);
                sampleTime += bufferSize;
            }
        }
    }
};

std::shared_ptr<InputNode> InputNode::make()
{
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
    if (format
        && (format->sampleRate() != input->sampleRate() || format->channelCount() != input->channelCount()))
        throw EngineError(
            kEngineErrorInvalidState, "A tap delivers in the input's own rate and channel count.");
    m_tap = std::make_unique<Tap>(bufferSize, *input, std::move(block));
}

std::uint64_t InputNode::droppedCycles() const
{
    return m_tap ? m_tap->dropped.load(std::memory_order_relaxed) : 0;
}

std::uint64_t InputNode::pendingFrames() const
{
    if (!m_tap)
        return 0;
    return m_tap->written.load(std::memory_order_acquire) - m_tap->consumed.load(std::memory_order_acquire);
}

void InputNode::removeTap(std::uint32_t bus)
{
    if (bus != 0 || !m_tap)
        return;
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
    tap->stop.store(false);
    m_thread = std::thread([tap] { tap->run(); });
    const std::int32_t status = m_io.start(
        *id, [tap](const AudioBufferList* input, AudioBufferList*, std::uint32_t frames, std::uint64_t) {
            if (input)
                tap->push(*input, frames);
        });
    if (status != 0) {
        tap->stop.store(true);
        tap->wake.release();
        m_thread.join();
        throw EngineError(status, "The input device could not be started (" + std::to_string(status) + ").");
    }
}

void InputNode::stopIO()
{
    m_io.stop();
    if (m_thread.joinable()) {
        m_tap->stop.store(true, std::memory_order_release);
        m_tap->wake.release();
        m_thread.join();
    }
}

} // namespace engine
