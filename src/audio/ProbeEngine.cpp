#include "audio/ProbeEngine.h"

#include "audio/AudioRingBuffer.h"
#include "audio/Precondition.h"
#include "audio/ProbeRenderContext.h"
#include "platform/engine/MixerNode.h"
#include "platform/engine/OutputNode.h"
#include "platform/engine/PCMBuffer.h"
#include "platform/engine/SourceNode.h"

#include <cmath>
#include <limits>

namespace olbrix {

namespace {

engine::AudioFormat standardFormat(double sampleRate, std::int64_t channelCount)
{
    requirePrecondition(channelCount >= 1 && channelCount <= std::int64_t(UINT32_MAX),
        "ProbeEngine: channel count out of range");
    const auto format = engine::AudioFormat::standard(sampleRate, static_cast<std::uint32_t>(channelCount));
    requirePrecondition(format.has_value(), "ProbeEngine: the platform refuses the format");
    return *format;
}

std::int64_t rampFrames(double sampleRate, double rampMilliseconds)
{
    const double frames = std::floor(sampleRate * rampMilliseconds / 1000.0);
    requirePrecondition(std::isfinite(frames) && frames < 9.2e18 && frames > -9.2e18,
        "ProbeEngine: ramp length out of range");
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(frames));
}

std::int64_t scratchFrames(std::int64_t maxRenderFrames, std::int64_t channelCount)
{
    requirePrecondition(maxRenderFrames >= 1
            && maxRenderFrames
                <= std::numeric_limits<std::int64_t>::max() / channelCount / std::int64_t(sizeof(float)),
        "ProbeEngine: render limit out of range");
    return maxRenderFrames;
}

std::int64_t manualRenderingCode(engine::ManualRenderingStatus status)
{
    switch (status) {
    case engine::ManualRenderingStatus::Success:
        return 0;
    case engine::ManualRenderingStatus::InsufficientDataFromInputNode:
        return 1;
    case engine::ManualRenderingStatus::CannotDoInCurrentContext:
        return 2;
    case engine::ManualRenderingStatus::Error:
        return -1;
    }
    return -1;
}

} // namespace

ProbeEngine::EngineError::EngineError(std::int64_t code)
    : Error(QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)")
                .arg(QLatin1String(kDomain))
                .arg(code))
    , code_(code)
{
}

ProbeEngine::ProbeEngine(double sampleRate, std::int64_t channelCount, std::int64_t ringCapacityFrames,
    std::int64_t maxRenderFrames, double rampMilliseconds)
    : sampleRate_(sampleRate)
    , channelCount_(channelCount)
    , format_(standardFormat(sampleRate, channelCount))
    , ring_(std::make_shared<AudioRingBuffer>(ringCapacityFrames, channelCount))
    , context_(std::make_shared<ProbeRenderContext>(
          ring_, scratchFrames(maxRenderFrames, channelCount), rampFrames(sampleRate, rampMilliseconds)))
{
}

ProbeEngine::~ProbeEngine() = default;

void ProbeEngine::startLive()
{
    if (isRunning_)
        return;
    if (engine_.manualRenderingMode() == engine::ManualRenderingMode::Offline) {
        engine_.stop();
        engine_.disableManualRenderingMode();
    }
    commonStart();
    isOffline_ = false;
}

void ProbeEngine::commonStart()
{
    auto node = engine::SourceNode::make(format_,
        [context = context_, channels = channelCount_](
            bool&, double, std::uint32_t frames, engine::AudioBufferList& output) -> std::int32_t {
            context->render(frames, channels, output);
            return 0;
        });
    // A node left by a start that failed would read the same ring beside the new one and
    // step the gate twice per frame; it goes before the new one comes.
    if (sourceNode_ && sourceNode_->engine() == &engine_)
        engine_.detach(sourceNode_);
    engine_.attach(node);
    engine_.connect(node, engine_.mainMixerNode(), format_);
    sourceNode_ = node;
    engine_.start();
    isRunning_ = true;
}

void ProbeEngine::stop()
{
    if (!isRunning_)
        return;
    engine_.stop();
    if (sourceNode_) {
        engine_.detach(sourceNode_);
        sourceNode_.reset();
    }
    if (engine_.manualRenderingMode() == engine::ManualRenderingMode::Offline)
        engine_.disableManualRenderingMode();
    isRunning_ = false;
    isOffline_ = false;
}

void ProbeEngine::discardRing()
{
    if (isRunning_ && !isOffline_) {
        context_->requestDiscard();
        return;
    }
    context_->cancelDiscard();
    ring_->drain();
}

void ProbeEngine::setGate(bool engaged)
{
    context_->setGateTarget(engaged ? 1.0f : 0.0f);
}

float ProbeEngine::consumePeak()
{
    return context_->consumePeak();
}

std::uint64_t ProbeEngine::underrunCount() const
{
    return context_->underrunCount();
}

std::int64_t ProbeEngine::ringFillFrames() const
{
    return ring_->fillLevelFrames();
}

double ProbeEngine::outputPresentationLatency() const
{
    if (isOffline_)
        return 0.0;
    return engine_.outputNode()->presentationLatency();
}

LatencyBreakdown ProbeEngine::currentLatency() const
{
    return LatencyBreakdown { ringFillFrames(), 0, outputPresentationLatency(), sampleRate_ };
}

void ProbeEngine::startOffline(std::uint32_t maximumFrames)
{
    if (isRunning_)
        return;
    engine_.stop();
    engine_.enableManualRenderingMode(engine::ManualRenderingMode::Offline, format_, maximumFrames);
    commonStart();
    isOffline_ = true;
}

std::unique_ptr<engine::PCMBuffer> ProbeEngine::renderOffline(std::uint32_t frames)
{
    requirePrecondition(isRunning_ && isOffline_, "ProbeEngine::renderOffline: not running offline");
    const auto& renderFormat = engine_.manualRenderingFormat();
    auto buffer = renderFormat ? engine::PCMBuffer::make(*renderFormat, frames) : nullptr;
    if (!buffer)
        throw EngineError(-1);
    const auto status = engine_.renderOffline(frames, *buffer);
    if (status != engine::ManualRenderingStatus::Success)
        throw EngineError(manualRenderingCode(status));
    return buffer;
}

} // namespace olbrix
