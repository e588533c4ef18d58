/*
 * Runs one input device through a private engine into a sink. On the main thread, activate selects
 * the device, reads its format, builds the converter and buffers, installs the tap and starts the
 * engine. Each tap block then goes through process, which converts it, folds it to stereo, raises
 * the peak and writes it to the sink. Teardown goes in reverse: the tap is removed first and the
 * buffers are dropped last, because process uses them without a lock. Counters and the peak pass
 * between the threads without one too.
 */
#include "audio/DeviceInputSession.h"

#include "audio/DecimalText.h"
#include "audio/InputBlockTime.h"
#include "core/AppIdentity.h"
#include "core/ChannelMapping.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/IOUnit.h"
#include "platform/engine/InputNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace olbrix {

using SessionError = DeviceInputSession::SessionError;

// Carries the failing status; the other factories leave it 0.
SessionError SessionError::setDeviceFailed(std::int32_t status)
{
    return SessionError(
        Kind::setDeviceFailed, QStringLiteral("set input device failed (%1)").arg(status), status);
}

SessionError SessionError::engineStart(const QString& reason)
{
    return SessionError(Kind::engineStart, QStringLiteral("engine start failed: ") + reason);
}

SessionError SessionError::noInputUnit()
{
    return SessionError(Kind::noInputUnit, QStringLiteral("engine input unit unavailable"));
}

SessionError SessionError::formatUnavailable()
{
    return SessionError(Kind::formatUnavailable, QStringLiteral("input/convert format unavailable"));
}

SessionError SessionError::converterUnavailable()
{
    return SessionError(Kind::converterUnavailable, QStringLiteral("sample-rate converter unavailable"));
}

DeviceInputSession::DeviceInputSession(
    std::uint32_t deviceID, std::shared_ptr<AudioSink> ring, double targetSampleRate)
    : m_deviceID(deviceID)
    , m_ring(std::move(ring))
    , m_targetSampleRate(targetSampleRate)
    , m_logger(kApplicationPrefix, "device-input")
{
}

DeviceInputSession::~DeviceInputSession()
{
    invalidate();
}

void DeviceInputSession::log(const QString& line)
{
    m_trace.append(line);
    m_logger.info(line.toStdString());
}

std::uint32_t DeviceInputSession::outputCapacity(
    double targetRate, double inputRate, std::uint32_t inputFrames)
{
    // The product is cut to whole frames, and the 16 extra cover the lost fraction with some room:
    // 4096 frames from 44100 to 48000 Hz give 4458 + 16 = 4474.
    return std::uint32_t(targetRate / inputRate * double(inputFrames)) + 16;
}

std::uint32_t DeviceInputSession::blockFramesFor(std::uint32_t deviceFrames)
{
    // A 512-frame cycle gives 512, while 8192 or an unknown cycle (0) gives 4096.
    return deviceFrames == 0 ? kTapBufferFrames : std::min(deviceFrames, kTapBufferFrames);
}

void DeviceInputSession::activate()
{
    if (m_isRunning)
        return;
    // Each attempt starts a new trace, so after a failure it shows how far that attempt got.
    m_trace.clear();
    const auto& input = m_engine.inputNode();
    if (!input)
        throw SessionError::noInputUnit();

    std::uint32_t device = m_deviceID;
    // The device is set before the format is read, because the node's format follows its current
    // device.
    const std::int32_t status = input->audioUnit().setProperty(engine::kAudioOutputUnitProperty_CurrentDevice,
        engine::kAudioUnitScope_Global, 0, &device, sizeof device);
    log(QStringLiteral("set input device %1 → status %2").arg(m_deviceID).arg(status));
    if (status != 0)
        throw SessionError::setDeviceFailed(status);

    const auto inputFormat = input->inputFormat(0);
    const auto info = engine::device::info(m_deviceID);
    // The device's own rate only serves the log line here, since a missing format throws right
    // after it.
    const double inputRate = inputFormat ? inputFormat->sampleRate() : (info ? info->sampleRate : 0.0);
    const std::uint32_t channels = inputFormat ? inputFormat->channelCount() : 0;
    log(QStringLiteral("input format: %1 Hz, %2 ch").arg(decimalText(inputRate)).arg(channels));
    if (!inputFormat)
        throw SessionError::formatUnavailable();
    // The channel count stays that of the input; only the rate changes here, and process folds to
    // stereo afterwards.
    const auto target = engine::AudioFormat::standard(m_targetSampleRate, channels);
    if (!target)
        throw SessionError::formatUnavailable();
    std::unique_ptr<engine::AudioConverter> converter = engine::AudioConverter::make(*inputFormat, *target);
    if (!converter)
        throw SessionError::converterUnavailable();
    const std::uint32_t block = blockFramesFor(info ? info->bufferFrames : 0);
    const std::uint32_t capacity = outputCapacity(m_targetSampleRate, inputRate, block);
    std::unique_ptr<engine::PCMBuffer> converted = engine::PCMBuffer::make(*target, capacity);
    if (!converted || !converter->prepare(block))
        throw SessionError::converterUnavailable();
    // The members are set only once every piece exists, so a throw above leaves them as they were.
    m_converter = std::move(converter);
    m_converted = std::move(converted);
    // Two samples for each frame the converter can return, so the interleaved block always fits.
    m_stereo.assign(std::size_t(capacity) * 2, 0.0f);
    m_blockFrames = block;
    m_inputRate = inputRate;
    m_clockDomain = info ? info->clockDomain : 0;
    // Counts from zero again for each start, before the tap can deliver a block.
    m_framesMade = 0;
    log(QStringLiteral("converting to %1 Hz, %2 ch → stereo ring")
            .arg(decimalText(m_targetSampleRate))
            .arg(channels));

    // The device is stopped when the tap is removed (invalidate, also on destruction), so the
    // block never outlives this object.
    input->installTap(0, block, inputFormat,
        [this](const engine::PCMBuffer& buffer, double sampleTime, std::uint64_t hostTime) {
            process(buffer, sampleTime, hostTime);
        });
    try {
        m_engine.start();
    } catch (const std::exception& error) {
        // The start failed with the tap already installed and m_isRunning still false, so
        // everything is undone here rather than left to invalidate.
        input->removeTap(0);
        m_engine.stop();
        dropConversion();
        throw SessionError::engineStart(QString::fromUtf8(error.what()));
    }
    m_isRunning = true;
    log(QStringLiteral("engine started"));
}

void DeviceInputSession::invalidate()
{
    // Past this check activate has already found an input node, so the pointer below is not null.
    if (!m_isRunning && !m_engine.isRunning())
        return;
    m_engine.inputNode()->removeTap(0);
    m_engine.stop();
    dropConversion();
    m_isRunning = false;
}

void DeviceInputSession::dropConversion()
{
    m_converter.reset();
    m_converted.reset();
    m_stereo = {};
}

float DeviceInputSession::consumePeak()
{
    return m_peak.take();
}

// The input device's I/O thread.
void DeviceInputSession::process(const engine::PCMBuffer& buffer, double sampleTime, std::uint64_t hostTime)
{
    engine::AudioConverter* converter = m_converter.get();
    engine::PCMBuffer* output = m_converted.get();
    // Blocks that arrive without a converter are left out of the callback count.
    if (!converter || !output)
        return;
    m_callbacks.fetch_add(1, std::memory_order_relaxed);

    // The converter may ask for input more than once per call. The block is handed over the first
    // time and NoDataNow answers later requests, so no block is converted twice.
    bool offered = false;
    const auto status = converter->convert(*output,
        [&](std::uint32_t, engine::AudioConverter::InputStatus& inputStatus) -> const engine::PCMBuffer* {
            if (offered) {
                inputStatus = engine::AudioConverter::InputStatus::NoDataNow;
                return nullptr;
            }
            offered = true;
            inputStatus = engine::AudioConverter::InputStatus::HaveData;
            return &buffer;
        });
    float* const* planes = output->floatChannelData();
    // A conversion can yield no frames; such a block still counts as a callback but writes
    // nothing.
    if (status == engine::AudioConverter::OutputStatus::Error || output->frameLength() == 0 || !planes)
        return;

    const std::uint32_t frames = output->frameLength();
    float* stereo = m_stereo.data();
    // Mono input passes no second plane, and of more than two channels only the first two are
    // passed on.
    ChannelMapping::interleaveStereo(
        planes[0], output->format().channelCount() >= 2 ? planes[1] : nullptr, frames, stereo);

    // One peak over both channels by absolute value, so -0.8 counts as 0.8; a NaN sample leaves it
    // unchanged.
    float peak = 0.0f;
    for (std::size_t i = 0; i < std::size_t(frames) * 2; ++i)
        peak = std::max(peak, std::fabs(stereo[i]));
    m_peak.raise(peak);

    // The count before this block is the position of its first frame: after two blocks of 480 the
    // third gets 960. It grows by the frames made, whatever the sink accepts.
    const std::uint64_t madeBefore = m_framesMade;
    m_framesMade += frames;
    std::int64_t accepted = 0;
    // Without a host time there is nothing to derive a capture time from, so the block is written
    // unstamped.
    if (hostTime == engine::kNoHostTime) {
        accepted = m_ring->write(stereo, std::int64_t(frames));
    } else {
        const BlockTime time = InputBlockTime::of({ hostTime, std::uint64_t(sampleTime), madeBefore,
            m_inputRate, m_targetSampleRate, m_clockDomain });
        accepted = m_ring->write(stereo, std::int64_t(frames), time);
    }
    // A negative result counts as 0; cast to unsigned, it would become a huge number.
    m_framesToRing.fetch_add(std::uint64_t(std::max<std::int64_t>(accepted, 0)), std::memory_order_relaxed);
}

} // namespace olbrix
