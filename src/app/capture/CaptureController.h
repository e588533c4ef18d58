#pragma once

#include "audio/CaptureRecorder.h"
#include "core/SourceKind.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <variant>

namespace olbrix {

class AudioRingBuffer;
class CapturePermission;
class DeviceInputSession;
class ProcessTapSession;
class ToneProducer;

// Quick capture: records one source — the test tone, the system mix, one application or one input
// device — to a file, and publishes what the capture window and the record controls show. Never
// throws: every outcome goes to `statusLine`. Each observable value signals only real changes.
// One per run, owned by the application model. Main thread only: construction, every call and
// destruction.
class CaptureController final : public QObject {
    Q_OBJECT

public:
    // The capture's own source beside the ones the mix taps: a 1 kHz tone made here.
    struct TestTone {
        bool operator==(const TestTone&) const = default;
    };
    using Source = std::variant<TestTone, SourceKind>;
    using FileFormat = CaptureRecorder::FileFormat;

    static constexpr std::int64_t kRingFrames = 32768;
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kMeterIntervalMs = 100;
    static constexpr int kStatsIntervalMs = 1000;
    static constexpr qsizetype kMaxStatsLines = 40;

    // The user's Music folder with "OLBRIX" appended (the home folder's "Music/OLBRIX" when the
    // system names no Music folder).
    static QString defaultDestinationDirectory();

    // `capturePermission` must outlive the controller. Stops a running recording when the
    // application is about to quit.
    explicit CaptureController(CapturePermission& capturePermission, QObject* parent = nullptr);
    ~CaptureController() override;

    const Source& source() const { return m_source; }
    void setSource(const Source& source);
    FileFormat format() const { return m_format; }
    void setFormat(FileFormat format);

    // Observable state.
    const QString& destinationDirectory() const { return m_destinationDirectory; }
    bool isRecording() const { return m_isRecording; }
    double elapsed() const { return m_elapsed; }
    float peak() const { return m_peak; }
    const QString& statusLine() const { return m_statusLine; }
    const std::optional<CaptureRecorder::Summary>& lastRecording() const { return m_lastRecording; }
    const QStringList& traceLines() const { return m_traceLines; }
    const QStringList& statsLines() const { return m_statsLines; }

    // Opens `source` and starts recording into a new file; nothing while recording.
    void record();
    // Finalises the recording and closes the source; nothing unless recording.
    void stop();
    // Shows the last recording in the file manager; nothing without one. Where its folder opened
    // instead, or nothing could show it, the status line says so when the desktop has answered.
    void revealLastRecording();
    // Lets the user pick the recordings folder; cancelling changes nothing.
    void chooseDestination();
    // At start: says which takes a run left cut short had their headers finished. Nothing while
    // recording (the take's own line stays).
    void reportCutShortTakes(const std::vector<CaptureRecorder::CutShortTake>& takes);

    // One tick of the 0.1 s meter timer and of the 1 s statistics timer. Public so tests can tick
    // them in virtual time; they do nothing when their timer would not run.
    void refreshMeter();
    void refreshStats();
    bool isMeterTimerActive() const { return m_uiTimer && m_uiTimer->isActive(); }
    bool isStatsTimerActive() const { return m_statsTimer && m_statsTimer->isActive(); }
    // The open capture of an input-device recording, if any (diagnostics and tests).
    const DeviceInputSession* inputSession() const { return m_deviceInputSession.get(); }
    const CaptureRecorder& recorder() const { return *m_recorder; }

signals:
    void sourceChanged();
    void formatChanged();
    void destinationDirectoryChanged(const QString& directory);
    void isRecordingChanged(bool recording);
    void elapsedChanged(double seconds);
    void peakChanged(float peak);
    void statusLineChanged(const QString& statusLine);
    void lastRecordingChanged();
    void traceLinesChanged();
    void statsLinesChanged();

private:
    // False (with the status line set) when the source could not be opened.
    bool openSource();
    bool openInputDevice(hal::ObjectID deviceID);
    bool openTap(const SourceKind& source);
    void stopSource();
    void startUITimer();
    void startStatsTimer();

    void setDestinationDirectory(const QString& directory);
    void setIsRecording(bool recording);
    void setElapsed(double seconds);
    void setPeak(float peak);
    void setStatusLine(const QString& text);
    void setLastRecording(const std::optional<CaptureRecorder::Summary>& summary);
    void setTraceLines(const QStringList& lines);
    void setStatsLines(const QStringList& lines);

    Source m_source = TestTone {};
    FileFormat m_format = FileFormat::wav;
    QString m_destinationDirectory;
    bool m_isRecording = false;
    double m_elapsed = 0;
    float m_peak = 0;
    QString m_statusLine;
    std::optional<CaptureRecorder::Summary> m_lastRecording;
    QStringList m_traceLines;
    QStringList m_statsLines;

    const std::shared_ptr<AudioRingBuffer> m_ring;
    const std::unique_ptr<CaptureRecorder> m_recorder;
    std::unique_ptr<ProcessTapSession> m_tapSession;
    std::unique_ptr<DeviceInputSession> m_deviceInputSession;
    std::unique_ptr<ToneProducer> m_toneProducer;
    QPointer<QTimer> m_uiTimer;
    QPointer<QTimer> m_statsTimer;
    CapturePermission& m_capturePermission;
    oslog::Logger m_statsLogger;
};

} // namespace olbrix
