/*
 * Plays one ring through a gated render context, either live or by offline pulls. The constructor
 * checks the limits and builds the ring and the context, which outlive each run; commonStart()
 * adds a source node whose callback renders from that context, and stop() takes the node away
 * again. The running and offline flags decide which calls take effect and who may empty the ring.
 * Gate, peak and underrun calls go straight to the context, so they also work between runs.
 */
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

// Runs in the constructor's initialiser list ahead of scratchFrames(), which divides by the
// channel count and relies on the check for at least 1 made here.
engine::AudioFormat probeFormat(double sampleRate, std::int64_t channelCount)
{
    requirePrecondition(channelCount >= 1 && channelCount <= std::int64_t(UINT32_MAX),
        "ProbeEngine: channel count out of range");
    const auto format = engine::AudioFormat::standard(sampleRate, static_cast<std::uint32_t>(channelCount));
    requirePrecondition(format.has_value(), "ProbeEngine: the platform refuses the format");
    return *format;
}

// Rounds down but gives at least one frame: 48000 Hz and 8 ms make 384, while 0.01 ms makes 0.48,
// then 0, then 1. The 9.2e18 bounds lie just inside the 64-bit range, so the cast stays defined.
std::int64_t rampFrames(double sampleRate, double rampMilliseconds)
{
    const double frames = std::floor(sampleRate * rampMilliseconds / 1000.0);
    requirePrecondition(std::isfinite(frames) && frames < 9.2e18 && frames > -9.2e18,
        "ProbeEngine: ramp length out of range");
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(frames));
}

// Divides the maximum instead of multiplying the request, so the check itself cannot overflow.
// 4096 frames of 2 channels need 32768 bytes.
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
    , m_code(code)
{
}

ProbeEngine::ProbeEngine(double sampleRate, std::int64_t channelCount, std::int64_t ringCapacityFrames,
    std::int64_t maxRenderFrames, double rampMilliseconds)
    : m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
    , m_format(probeFormat(sampleRate, channelCount))
    , m_ring(std::make_shared<AudioRingBuffer>(ringCapacityFrames, channelCount))
    , m_context(std::make_shared<ProbeRenderContext>(
          m_ring, scratchFrames(maxRenderFrames, channelCount), rampFrames(sampleRate, rampMilliseconds)))
{
}

ProbeEngine::~ProbeEngine() = default;

void ProbeEngine::startLive()
{
    if (m_isRunning)
        return;
    // Offline mode can still be on while m_isRunning is false, when startOffline() switched it on
    // and the start then threw.
    if (m_engine.manualRenderingMode() == engine::ManualRenderingMode::Offline) {
        m_engine.stop();
        m_engine.disableManualRenderingMode();
    }
    commonStart();
    m_isOffline = false;
}

void ProbeEngine::commonStart()
{
    // The callback holds the context by shared pointer and captures no `this`, so a render does
    // not depend on the ProbeEngine's own members.
    auto node = engine::SourceNode::make(m_format,
        [context = m_context, channels = m_channelCount](
            bool&, double, std::uint32_t frames, engine::AudioBufferList& output) -> std::int32_t {
            context->render(frames, channels, output);
            return 0;
        });
    // A node left by a start that failed would read the same ring beside the new one and
    // step the gate twice per frame; it goes before the new one comes.
    if (m_sourceNode && m_sourceNode->engine() == &m_engine)
        m_engine.detach(m_sourceNode);
    m_engine.attach(node);
    m_engine.connect(node, m_engine.mainMixerNode(), m_format);
    // Stored before the start that may throw, so the next attempt can find this node and detach
    // it. m_isRunning is set only after the start succeeds.
    m_sourceNode = node;
    m_engine.start();
    m_isRunning = true;
}

void ProbeEngine::stop()
{
    if (!m_isRunning)
        return;
    m_engine.stop();
    if (m_sourceNode) {
        m_engine.detach(m_sourceNode);
        m_sourceNode.reset();
    }
    if (m_engine.manualRenderingMode() == engine::ManualRenderingMode::Offline)
        m_engine.disableManualRenderingMode();
    m_isRunning = false;
    m_isOffline = false;
}

void ProbeEngine::discardRing()
{
    // Live, the render thread is the ring's reader, so the drain is left to it. Otherwise draining
    // here has no rival, since offline renders run on the calling thread; a pending request is
    // cancelled first, or the next run's opening cycle would throw away newly written frames.
    if (m_isRunning && !m_isOffline) {
        m_context->requestDiscard();
        return;
    }
    m_context->cancelDiscard();
    m_ring->drain();
}

void ProbeEngine::setGate(bool engaged)
{
    m_context->setGateTarget(engaged ? 1.0f : 0.0f);
}

float ProbeEngine::consumePeak()
{
    return m_context->consumePeak();
}

std::uint64_t ProbeEngine::underrunCount() const
{
    return m_context->underrunCount();
}

std::int64_t ProbeEngine::ringFillFrames() const
{
    return m_ring->fillLevelFrames();
}

double ProbeEngine::outputPresentationLatency() const
{
    // Offline frames go to a buffer rather than a device, so no output latency applies.
    if (m_isOffline)
        return 0.0;
    return m_engine.outputNode()->presentationLatency();
}

LatencyBreakdown ProbeEngine::currentLatency() const
{
    return LatencyBreakdown { ringFillFrames(), 0, outputPresentationLatency(), m_sampleRate };
}

void ProbeEngine::startOffline(std::uint32_t maximumFrames)
{
    if (m_isRunning)
        return;
    m_engine.stop();
    m_engine.enableManualRenderingMode(engine::ManualRenderingMode::Offline, m_format, maximumFrames);
    commonStart();
    m_isOffline = true;
}

std::unique_ptr<engine::PCMBuffer> ProbeEngine::renderOffline(std::uint32_t frames)
{
    requirePrecondition(m_isRunning && m_isOffline, "ProbeEngine::renderOffline: not running offline");
    const auto& renderFormat = m_engine.manualRenderingFormat();
    // Each call allocates its buffer. A missing rendering format or a failed allocation gives
    // error -1; a render that does not succeed gives 1, 2 or -1 by manualRenderingCode(), and its
    // buffer is discarded.
    auto buffer = renderFormat ? engine::PCMBuffer::make(*renderFormat, frames) : nullptr;
    if (!buffer)
        throw EngineError(-1);
    const auto status = m_engine.renderOffline(frames, *buffer);
    if (status != engine::ManualRenderingStatus::Success)
        throw EngineError(manualRenderingCode(status));
    return buffer;
}

} // namespace olbrix
