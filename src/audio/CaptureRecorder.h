#pragma once

#include "audio/CaptureFileFormat.h"
#include "core/Error.h"
#include "platform/dispatch/Queue.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace dispatch {
class TimerSource;
}

namespace olbrix {

class AudioRingBuffer;

// Writes what a producer pushes into one ring to an audio file: a timer on the recorder's own
// serial queue drains the ring into the file every 20 ms. Knows nothing of where the audio
// comes from. Main thread only, but for the draining on its writer queue.
class CaptureRecorder final {
public:
    using FileFormat = CaptureFileFormat;

    class RecorderError : public Error {
    public:
        struct DirectoryUnavailable {
            QString payload;
            // The system's words for why the folder could not be made; empty when none applies.
            QString reason = {};
            bool operator==(const DirectoryUnavailable&) const = default;
        };
        struct AlreadyRecording {
            bool operator==(const AlreadyRecording&) const = default;
        };
        using Reason = std::variant<DirectoryUnavailable, AlreadyRecording>;

        explicit RecorderError(Reason reason);
        const Reason& reason() const { return m_reason; }

    private:
        Reason m_reason;
    };

    // One finished recording.
    struct Summary {
        QUrl url;
        std::int64_t framesWritten = 0;
        double seconds = 0.0;
        std::optional<QString> failure;
        bool operator==(const Summary&) const = default;
    };

    // The producer writes interleaved frames of `channelCount` channels (at most 2^32 − 1) into `ring`.
    CaptureRecorder(std::shared_ptr<AudioRingBuffer> ring, double sampleRate, std::int64_t channelCount);
    ~CaptureRecorder();

    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    // Main thread. Opens "<baseName>.<extension>" in `directory` (created when missing) and
    // starts draining. Throws RecorderError, or the file writer's engine::AudioFileError as it is.
    QUrl start(const QUrl& directory, const QString& baseName, FileFormat format);
    // Main thread. Drains what the ring holds, finalises the file and describes it; none when
    // not recording. Blocks on the writer queue.
    std::optional<Summary> stop();

    // A WAV or CAF take a run that ended without closing it left with a header stating less than
    // it holds, its header now finished.
    struct CutShortTake {
        QString fileName;
        double secondsStated = 0;
        double secondsHeld = 0;
        bool operator==(const CutShortTake&) const = default;
    };
    // Any thread (a take's own start runs it on the writer queue). Finishes the takes in
    // `folder` that a killed run left unfinished, one log line each; returns those whose header
    // was finished.
    static std::vector<CutShortTake> finishInterruptedTakes(const QString& folder);

    // Main thread (any thread may read the atomics behind them).
    double elapsedSeconds() const;
    float consumePeak();
    std::optional<QString> failure() const;
    bool isRecording() const { return m_isRecording; }

    const std::shared_ptr<AudioRingBuffer>& ring() const { return m_ring; }
    double sampleRate() const { return m_sampleRate; }
    std::int64_t channelCount() const { return m_channelCount; }
    const dispatch::Queue& writerQueue() const { return m_writerQueue; }

private:
    struct Drain;

    const std::shared_ptr<AudioRingBuffer> m_ring;
    const double m_sampleRate;
    const std::int64_t m_channelCount;
    const dispatch::Queue m_writerQueue;
    std::unique_ptr<dispatch::TimerSource> m_drainTimer;
    // What the writer queue touches; the timer holds it weakly.
    const std::shared_ptr<Drain> m_drain;
    std::optional<QUrl> m_fileURL;
    bool m_isRecording = false;
};

} // namespace olbrix
