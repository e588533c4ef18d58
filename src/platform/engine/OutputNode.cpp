#include "platform/engine/OutputNode.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"

#include <cstring>
#include <string>

namespace engine {

std::shared_ptr<OutputNode> OutputNode::make()
{
    return std::shared_ptr<OutputNode>(new OutputNode());
}

std::int32_t OutputNode::setProperty(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, const void* data, std::uint32_t size)
{
    if (property != kAudioOutputUnitProperty_CurrentDevice)
        return kAudioUnitErr_InvalidProperty;
    if (scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidScope;
    if (element != 0)
        return kAudioUnitErr_InvalidElement;
    if (!data || size != sizeof(std::uint32_t))
        return kAudioUnitErr_InvalidPropertyValue;
    if (io_.isRunning())
        return kAudioUnitErr_CannotDoInCurrentContext;
    std::uint32_t id = 0;
    std::memcpy(&id, data, sizeof id);
    const auto info = device::info(id);
    if (!info || info->outputChannels == 0)
        return kAudioUnitErr_InvalidPropertyValue;
    device_ = id;
    return 0;
}

std::int32_t OutputNode::getProperty(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data, std::uint32_t& size) const
{
    if (property != kAudioOutputUnitProperty_CurrentDevice)
        return kAudioUnitErr_InvalidProperty;
    if (scope != kAudioUnitScope_Global || element != 0)
        return kAudioUnitErr_InvalidScope;
    if (!data || size < sizeof(std::uint32_t))
        return kAudioUnitErr_InvalidPropertyValue;
    const std::uint32_t id = currentDevice().value_or(0);
    std::memcpy(data, &id, sizeof id);
    size = sizeof id;
    return 0;
}

std::optional<std::uint32_t> OutputNode::currentDevice() const
{
    if (device_)
        return device_;
    return device::defaultOutputDevice();
}

double OutputNode::presentationLatency() const
{
    const auto id = currentDevice();
    const auto info = id ? device::info(*id) : std::nullopt;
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
    Engine* target = &engine;
    const std::int32_t status
        = io_.start(*id, [target](const AudioBufferList*, AudioBufferList* output, std::uint32_t frames) {
              if (output)
                  target->renderCycle(frames, *output);
          });
    if (status != 0)
        throw EngineError(status, "The output device could not be started (" + std::to_string(status) + ").");
}

void OutputNode::stopIO()
{
    io_.stop();
}

} // namespace engine
