#pragma once

#include "audio/AudioSink.h"
#include "audio/PeakCell.h"
#include "core/Error.h"
#include "platform/engine/AudioConverter.h"
#include "platform/engine/Engine.h"
#include "platform/oslog/Logger.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

// Captures one input device and delivers its audio as interleaved stereo float frames at a fixed
// rate into a sink: a private engine's input node on the device, a converter to the target rate,
// a fold to stereo. The mix opens one per input-device source (into the source's splitter), the
// capture controller one per recording of an input device.
//
// activate(), invalidate(), consumePeak() and trace() are main-thread only; the conversion runs
// on the input device's I/O thread, within the cycle that captured the audio, and every block goes
// to the sink stamped with its capture time (`InputBlockTime`), so the mix adds no block of its own.
class DeviceInputSession {
public:
    class SessionError : public Error {
    public:
        enum class Kind {
            setDeviceFailed,
            engineStart,
            noInputUnit,
            formatUnavailable,
            converterUnavailable
        };

        static SessionError setDeviceFailed(std::int32_t status);
        static SessionError engineStart(const QString& reason);
        static SessionError noInputUnit();
        static SessionError formatUnavailable();
        static SessionError converterUnavailable();

        Kind kind() const { return m_kind; }
        std::int32_t status() const { return m_status; }

    private:
        SessionError(Kind kind, const QString& description, std::int32_t status = 0)
            : Error(description)
            , m_kind(kind)
            , m_status(status)
        {
        }
        Kind m_kind;
        std::int32_t m_status;
    };

    // The most frames converted at once: a device cycle longer than this is converted in parts;
    // the converter is prepared for it when the device tells no cycle.
    static constexpr std::uint32_t kTapBufferFrames = 4096;

    DeviceInputSession(std::uint32_t deviceID, std::shared_ptr<AudioSink> ring, double targetSampleRate);
    ~DeviceInputSession();
    DeviceInputSession(const DeviceInputSession&) = delete;
    DeviceInputSession& operator=(const DeviceInputSession&) = delete;

    // Throws SessionError; does nothing while active.
    void activate();
    // May be called any number of times; also runs on destruction.
    void invalidate();
    // The largest absolute sample since the previous call.
    float consumePeak();

    bool isActive() const { return m_isRunning; }
    std::uint64_t callbacksSinceStart() const { return m_callbacks.load(std::memory_order_relaxed); }
    std::uint64_t framesToRing() const { return m_framesToRing.load(std::memory_order_relaxed); }
    const QStringList& trace() const { return m_trace; }
    std::uint32_t deviceID() const { return m_deviceID; }
    const std::shared_ptr<AudioSink>& ring() const { return m_ring; }
    double targetSampleRate() const { return m_targetSampleRate; }
    // The most frames of one block converted at once, at the device's rate (set by activate()).
    std::uint32_t blockFrames() const { return m_blockFrames; }
    // The largest block for a device cycle of `deviceFrames` (0: not known).
    static std::uint32_t blockFramesFor(std::uint32_t deviceFrames);

    // Frames the converter's output buffer holds for one input buffer.
    static std::uint32_t outputCapacity(double targetRate, double inputRate, std::uint32_t inputFrames);

private:
    void log(const QString& line);
    void process(const engine::PCMBuffer& buffer, double sampleTime, std::uint64_t hostTime);
    void dropConversion();

    std::uint32_t m_deviceID;
    std::shared_ptr<AudioSink> m_ring;
    double m_targetSampleRate;
    QStringList m_trace;
    oslog::Logger m_logger;
    engine::Engine m_engine;
    // Made before the tap is installed and dropped after it is removed (which waits for the I/O
    // thread), so the I/O thread never sees them change under it; sized for one block, so the
    // I/O thread allocates nothing.
    std::unique_ptr<engine::AudioConverter> m_converter;
    std::unique_ptr<engine::PCMBuffer> m_converted;
    std::vector<float> m_stereo;
    bool m_isRunning = false;
    std::uint32_t m_blockFrames = kTapBufferFrames;
    double m_inputRate = 0.0;
    std::uint32_t m_clockDomain = 0;
    // I/O thread: frames the converter made since the engine started.
    std::uint64_t m_framesMade = 0;
    std::atomic<std::uint64_t> m_callbacks { 0 };
    std::atomic<std::uint64_t> m_framesToRing { 0 };
    PeakCell m_peak;
};

} // namespace olbrix
