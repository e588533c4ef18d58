/*
 * Ties the engine's graph to an output device. Property calls and device queries go to m_device,
 * while m_io runs the device's I/O cycle. startIO() looks up the device at that moment and hands
 * m_io a callback into the engine's renderCycle(), so audio is pulled by the device rather than
 * pushed. A failure to start is thrown as an EngineError, whereas setProperty() and getProperty()
 * return status codes.
 */
#include "platform/engine/OutputNode.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"

#include <string>

namespace engine {

std::shared_ptr<OutputNode> OutputNode::make()
{
    return std::shared_ptr<OutputNode>(new OutputNode());
}

std::int32_t OutputNode::setProperty(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, const void* data, std::uint32_t size)
{
    // The running state lives in m_io, so it is passed along with the change.
    return m_device.set(property, scope, element, data, size, m_io.isRunning());
}

std::int32_t OutputNode::getProperty(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data, std::uint32_t& size) const
{
    return m_device.get(property, scope, element, data, size);
}

std::optional<std::uint32_t> OutputNode::currentDevice() const
{
    return m_device.current();
}

double OutputNode::presentationLatency() const
{
    const auto id = currentDevice();
    const auto info = id ? device::info(*id) : std::nullopt;
    // 480 latency frames at 48000 Hz give 0.01 s; the rate check keeps a zero rate out of the
    // division.
    if (!info || info->sampleRate <= 0.0)
        return 0.0;
    return double(info->outputLatencyFrames) / info->sampleRate;
}

AudioFormat OutputNode::deviceFormat() const
{
    const auto id = currentDevice();
    const auto info = id ? device::info(*id) : std::nullopt;
    if (info && info->outputChannels > 0)
        if (auto format = AudioFormat::standard(info->sampleRate, info->outputChannels))
            return *format;
    return *AudioFormat::standard(48000.0, 2);
}

void OutputNode::startIO(Engine& engine)
{
    const auto id = currentDevice();
    if (!id)
        throw EngineError(kAudioUnitErr_InvalidPropertyValue, "There is no output device to play to.");
    // The callback keeps this raw pointer, so the engine must outlive the running I/O.
    Engine* target = &engine;
    const std::int32_t status = m_io.start(*id,
        [target](
            const AudioBufferList*, AudioBufferList* output, std::uint32_t frames, std::uint64_t hostTime) {
            if (output)
                target->renderCycle(frames, *output, hostTime);
        });
    if (status != 0)
        throw EngineError(status, "The output device could not be started (" + std::to_string(status) + ").");
}

void OutputNode::stopIO()
{
    m_io.stop();
}

} // namespace engine
