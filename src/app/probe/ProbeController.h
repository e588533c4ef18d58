#pragma once

#include "audio/ProcessTapSession.h"
#include "platform/dispatch/Queue.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace olbrix {

class CapturePermission;
class ProbeEngine;
class ToneProducer;

// Drives the test bench: plays a 1 kHz tone, or one application's tapped audio, through the bench
// engine's ring, gate and output; flips that application between ENGAGED (muted at the tap, the
// engine re-emits it) and BYPASS (it plays direct, the engine is silent); shows latency, peak,
// underruns, the tap's trace and per-second statistics. Never throws: every outcome goes to
// `statusLine`. Each observable value signals only real changes. The bench window owns one while
// it is shown. Main thread only: construction, every call and destruction.
class ProbeController final : public QObject {
    Q_OBJECT

public:
    enum class SourceMode { synthetic, liveTap };
    // "Test tone", "Live tap"
    static QString rawValue(SourceMode mode);

    static constexpr int kMeterIntervalMs = 50;
    static constexpr int kStatsIntervalMs = 1000;
    static constexpr qsizetype kMaxStatsLines = 40;
    // The second half of an A/B flip: the gate opens after the tap muted the application; the tap
    // lets it play direct after the gate closed.
    static constexpr auto kGateOpenDelay = std::chrono::milliseconds(30);
    static constexpr auto kBypassDelay = std::chrono::milliseconds(50);

    // `capturePermission` must outlive the controller.
    explicit ProbeController(CapturePermission& capturePermission, QObject* parent = nullptr);
    // Stops everything.
    ~ProbeController() override;

    // Observable state.
    bool isRunning() const { return m_isRunning; }
    SourceMode sourceMode() const { return m_sourceMode; }
    bool engaged() const { return m_engaged; }
    bool tapArmed() const { return m_tapArmed; }
    const QString& statusLine() const { return m_statusLine; }
    const std::optional<QString>& lastFlipMethod() const { return m_lastFlipMethod; }
    float peak() const { return m_peak; }
    double latencyMs() const { return m_latencyMs; }
    quint64 underruns() const { return m_underruns; }
    const QStringList& traceLines() const { return m_traceLines; }
    const QStringList& statsLines() const { return m_statsLines; }
    const std::optional<hal::ObjectID>& selectedProcessID() const { return m_selectedProcessID; }
    void setSelectedProcessID(const std::optional<hal::ObjectID>& processID);

    // Starts the engine with the test tone; nothing while the engine runs.
    void startSynthetic();
    // Opens a live tap of the selected application into the ring, stopping the tone.
    void armTap();
    // Closes the tap; the engine keeps running.
    void disarmTap();
    // The A/B flip. With a tap armed the second half follows later and runs only if no later flip
    // was asked for meanwhile, so quick flips end in the state `engaged` shows.
    void setEngaged(bool on);
    // Stops tone, tap and engine.
    void stopAll();

    // One tick of the 0.05 s meter timer and of the 1 s statistics timer. Public so tests can tick
    // them in virtual time; they do nothing when their timer would not run.
    void refreshMeter();
    void refreshStats();
    bool isMeterTimerActive() const { return m_meterTimer && m_meterTimer->isActive(); }
    bool isStatsTimerActive() const { return m_statsTimer && m_statsTimer->isActive(); }
    const ProbeEngine& engine() const { return *m_engine; }

signals:
    void isRunningChanged(bool running);
    void sourceModeChanged();
    void engagedChanged(bool engaged);
    void tapArmedChanged(bool armed);
    void statusLineChanged(const QString& statusLine);
    void lastFlipMethodChanged();
    void peakChanged(float peak);
    void latencyMsChanged(double latencyMs);
    void underrunsChanged(quint64 underruns);
    void traceLinesChanged();
    void statsLinesChanged();
    void selectedProcessIDChanged();

private:
    struct Alive {
        ProbeController* controller;
    };

    bool startEngine();
    void flipMode(ProcessTapSession::MuteMode mode);
    // Runs `half` on the main thread after `delay`, unless a later flip came first or the
    // controller is gone.
    void afterFlipDelay(std::chrono::milliseconds delay, std::function<void(ProbeController&)> half);
    void startMeterTimer();
    void startStatsTimer();

    void setIsRunning(bool running);
    void setSourceMode(SourceMode mode);
    void setEngagedValue(bool engaged);
    void setTapArmed(bool armed);
    void setStatusLine(const QString& text);
    void setLastFlipMethod(const std::optional<QString>& method);
    void setPeak(float peak);
    void setLatencyMs(double milliseconds);
    void setUnderruns(quint64 count);
    void setTraceLines(const QStringList& lines);
    void setStatsLines(const QStringList& lines);

    bool m_isRunning = false;
    SourceMode m_sourceMode = SourceMode::synthetic;
    bool m_engaged = true;
    bool m_tapArmed = false;
    QString m_statusLine;
    std::optional<QString> m_lastFlipMethod;
    float m_peak = 0;
    double m_latencyMs = 0;
    quint64 m_underruns = 0;
    QStringList m_traceLines;
    QStringList m_statsLines;
    std::optional<hal::ObjectID> m_selectedProcessID;

    const std::unique_ptr<ProbeEngine> m_engine;
    std::unique_ptr<ProcessTapSession> m_tapSession;
    std::unique_ptr<ToneProducer> m_toneProducer;
    QPointer<QTimer> m_meterTimer;
    QPointer<QTimer> m_statsTimer;
    CapturePermission& m_capturePermission;
    oslog::Logger m_statsLogger;
    // Counts A/B flips; a delayed half carries the count of its own flip.
    quint64 m_flipSerial = 0;
    // The delays run on this queue's clock (the audio server's in tests), then hop to main.
    const dispatch::Queue m_flipQueue;
    // Delayed halves hold it weakly; it goes with the controller.
    const std::shared_ptr<Alive> m_alive;
};

} // namespace olbrix
