/*
 * Moves audio from one producer at a time, a tone or a process tap, through the engine's ring, and
 * mirrors the result in members that signal changes. startSynthetic and armTap start the engine if
 * it is not running; armTap also ends the tone before the tap gets the ring. An A/B flip has two
 * halves: one runs at once, the other crosses m_flipQueue and returns to the main thread, where
 * m_flipSerial decides whether it still counts. Two timers poll the engine and the tap for the
 * displayed figures. stopAll undoes everything and also serves as the destructor's work.
 */
#include "app/probe/ProbeController.h"

#include "app/AssignIfChanged.h"
#include "app/RepeatingTimer.h"
#include "app/capture/TapActivation.h"
#include "app/capture/TapStatsLine.h"
#include "app/capture/ToneProducer.h"
#include "app/chain/MixFailure.h"
#include "audio/AudioRingBuffer.h"
#include "audio/ProbeEngine.h"
#include "core/AppIdentity.h"

#include <algorithm>

namespace olbrix {

namespace {

QString idleStatus()
{
    return QStringLiteral("Idle. Nothing asks for capture permission.");
}

} // namespace

QString ProbeController::rawValue(SourceMode mode)
{
    return mode == SourceMode::synthetic ? QStringLiteral("Test tone") : QStringLiteral("Live tap");
}

ProbeController::ProbeController(CapturePermission& capturePermission, QObject* parent)
    : QObject(parent)
    , m_statusLine(idleStatus())
    , m_engine(std::make_unique<ProbeEngine>(48000.0, 2, 16384, 4096, 8.0))
    , m_capturePermission(capturePermission)
    , m_statsLogger(kApplicationPrefix, "probe-stats")
    , m_flipQueue(std::string(kApplicationPrefix) + ".probe-flip")
    , m_alive(std::make_shared<Alive>(Alive { this }))
{
}

ProbeController::~ProbeController()
{
    // Runs before any member is destroyed, so the tone and the tap end while the engine, whose
    // ring both were given, still exists.
    stopAll();
}

void ProbeController::setSelectedProcessID(const std::optional<hal::ObjectID>& processID)
{
    if (assignIfChanged(m_selectedProcessID, processID))
        emit selectedProcessIDChanged();
}

// Turns an exception from the engine into a status line and false; the callers then return before
// they set m_isRunning, so a later start can try again.
bool ProbeController::startEngine()
{
    try {
        m_engine->startLive();
    } catch (const std::exception& error) {
        setStatusLine(QStringLiteral("Engine failed to start: ") + failureDescription(error));
        return false;
    }
    return true;
}

void ProbeController::startSynthetic()
{
    if (m_isRunning)
        return;
    // Nothing left over from an earlier run plays first, and the tone's first block is there before
    // the engine's first cycle, which would otherwise count an underrun at every start.
    m_engine->discardRing();
    m_toneProducer
        = std::make_unique<ToneProducer>(std::string(kApplicationPrefix) + ".probe-tone", m_engine->ring());
    if (!startEngine()) {
        // Without a running engine the tone has no use, so it goes at once.
        m_toneProducer.reset();
        return;
    }
    m_engine->setGate(m_engaged);
    startMeterTimer();
    setIsRunning(true);
    setSourceMode(SourceMode::synthetic);
    setStatusLine(
        QStringLiteral("Test tone through ring → engine → output. Flip A/B and listen for clicks."));
}

void ProbeController::armTap()
{
    if (m_tapArmed)
        return;
    if (!m_selectedProcessID) {
        setStatusLine(QStringLiteral("Pick a target app first."));
        return;
    }
    // Returns once the tone's last block has landed: the tap becomes the ring's only producer.
    m_toneProducer.reset();
    if (!m_isRunning) {
        if (!startEngine())
            return;
        startMeterTimer();
        setIsRunning(true);
    }
    // The tone has ended by now, so no producer writes while its leftovers are dropped, and the
    // tap's audio comes first.
    m_engine->discardRing();

    using MuteMode = ProcessTapSession::MuteMode;
    // The tap starts in the mode the A/B switch already shows, so a flip made before arming takes
    // effect here.
    auto tap
        = std::make_unique<ProcessTapSession>(ProcessTapSession::TapTarget::process(*m_selectedProcessID),
            m_engine->ring(), m_engaged ? MuteMode::engaged : MuteMode::bypass);
    QStringList trace;
    const auto failure = activateTap(*tap, m_capturePermission, trace);
    // Shown before the failure is looked at, so a failed attempt leaves its trace too. On failure
    // the local tap is destroyed on return and m_tapArmed stays false, so arming can be tried
    // again.
    setTraceLines(trace);
    if (failure) {
        setStatusLine(*failure);
        return;
    }
    setStatsLines({});
    // Read before the move, which leaves `tap` empty. The session is stored before setTapArmed
    // signals, so a directly connected slot that calls setEngaged finds both the session and the
    // flag.
    const auto layout = tap->aggregateLayout();
    m_tapSession = std::move(tap);
    setTapArmed(true);
    setSourceMode(SourceMode::liveTap);
    m_engine->setGate(m_engaged);
    setStatusLine(QStringLiteral("Tap armed (%1). ENGAGED silences the app directly; we re-emit.")
                      .arg(layout ? ProcessTapSession::rawValue(*layout) : QStringLiteral("?")));
    startStatsTimer();
}

void ProbeController::disarmTap()
{
    // Deleting the timer clears the QPointer, so isStatsTimerActive reports false and a second
    // disarm finds nothing to delete.
    if (m_statsTimer)
        delete m_statsTimer.data();
    if (m_tapSession) {
        m_tapSession->invalidate();
        m_tapSession.reset();
    }
    setTapArmed(false);
    setStatusLine(QStringLiteral("Tap released."));
}

void ProbeController::setEngaged(bool on)
{
    setEngagedValue(on);
    // Counted even when `on` repeats the current value, so each call drops a half still waiting.
    // Example: ENGAGED at 0 ms plans the gate for 30 ms; BYPASS at 10 ms raises the serial and
    // closes the gate at once; the half due at 30 ms finds another serial and does nothing, and
    // the one due at 60 ms flips the tap.
    ++m_flipSerial;
    // With no tap there is no application to mute, so the gate alone follows the switch, without
    // delay.
    if (!m_tapSession || !m_tapArmed) {
        m_engine->setGate(on);
        return;
    }
    using MuteMode = ProcessTapSession::MuteMode;
    // Whichever path is audible is silenced first and the other opened after the delay, so the
    // direct and the re-emitted sound do not overlap.
    if (on) {
        flipMode(MuteMode::engaged);
        afterFlipDelay(kGateOpenDelay, [](ProbeController& self) { self.m_engine->setGate(true); });
    } else {
        m_engine->setGate(false);
        afterFlipDelay(kBypassDelay, [](ProbeController& self) {
            // Disarming does not raise the serial, so the tap may have gone during the 50 ms. The
            // other half needs no such test, because the engine lives as long as the controller.
            if (self.m_tapSession)
                self.flipMode(MuteMode::bypass);
        });
    }
}

void ProbeController::afterFlipDelay(
    std::chrono::milliseconds delay, std::function<void(ProbeController&)> half)
{
    m_flipQueue.asyncAfter(delay,
        [alive = std::weak_ptr<Alive>(m_alive), serial = m_flipSerial, half = std::move(half)]() mutable {
            // The weak pointer is passed on unlocked and locked only on the main thread, where the
            // controller is also destroyed. A lock held on the flip queue could keep Alive, and
            // its plain pointer, beyond the controller's end.
            dispatch::Queue::main().async([alive = std::move(alive), serial, half = std::move(half)] {
                const auto owner = alive.lock();
                // A later flip supersedes this half: running it would leave the application heard
                // twice, or not at all, while the window shows the later state.
                if (owner && owner->controller->m_flipSerial == serial)
                    half(*owner->controller);
            });
        });
}

// Needs a tap session; both callers test for one first. When setMode throws, the last flip method
// and the trace keep their earlier values and only the status line changes.
void ProbeController::flipMode(ProcessTapSession::MuteMode mode)
{
    ProcessTapSession::MuteFlipMethod method;
    try {
        method = m_tapSession->setMode(mode);
    } catch (const std::exception& error) {
        setStatusLine(QStringLiteral("Mode flip failed: ") + failureDescription(error));
        return;
    }
    const QString methodText = ProcessTapSession::rawValue(method);
    setLastFlipMethod(methodText);
    setTraceLines(m_tapSession->trace());
    if (mode == ProcessTapSession::MuteMode::engaged)
        setStatusLine(
            QStringLiteral("ENGAGED (%1): app muted at the tap, engine re-emitting.").arg(methodText));
    else
        setStatusLine(QStringLiteral("BYPASS (%1): app plays direct, engine silent.").arg(methodText));
}

// The producers end before the engine stops. The idle text is set last because disarmTap writes
// "Tap released." even when no tap was armed. Underruns, trace and statistics lines stay readable
// after the stop.
void ProbeController::stopAll()
{
    m_toneProducer.reset();
    disarmTap();
    if (m_meterTimer)
        delete m_meterTimer.data();
    m_engine->stop();
    setIsRunning(false);
    setPeak(0);
    setLatencyMs(0);
    setStatusLine(idleStatus());
}

void ProbeController::startMeterTimer()
{
    restartRepeatingTimer(m_meterTimer, this, kMeterIntervalMs, &ProbeController::refreshMeter);
}

void ProbeController::startStatsTimer()
{
    restartRepeatingTimer(m_statsTimer, this, kStatsIntervalMs, &ProbeController::refreshStats);
}

void ProbeController::refreshMeter()
{
    if (!m_isRunning)
        return;
    // A louder peak shows at once; otherwise the shown value falls by a fifth each tick. From 1.0
    // in silence it goes 0.8, 0.64, 0.512, at 50 ms a step.
    setPeak(std::max(m_engine->consumePeak(), m_peak * 0.8f));
    setLatencyMs(m_engine->currentLatency().totalMilliseconds());
    setUnderruns(m_engine->underrunCount());
}

void ProbeController::refreshStats()
{
    if (m_tapSession)
        setStatsLines(withNextStatsLine(m_statsLines, *m_tapSession, m_statsLogger, kMaxStatsLines));
}

// Like the setters below, stores the value before it signals, so a slot that reads the getter sees
// the new one.
void ProbeController::setIsRunning(bool running)
{
    if (assignIfChanged(m_isRunning, running))
        emit isRunningChanged(running);
}

void ProbeController::setSourceMode(SourceMode mode)
{
    if (assignIfChanged(m_sourceMode, mode))
        emit sourceModeChanged();
}

// Only records and signals the choice; setEngaged is what moves the gate and the tap.
void ProbeController::setEngagedValue(bool engaged)
{
    if (assignIfChanged(m_engaged, engaged))
        emit engagedChanged(engaged);
}

void ProbeController::setTapArmed(bool armed)
{
    if (assignIfChanged(m_tapArmed, armed))
        emit tapArmedChanged(armed);
}

void ProbeController::setStatusLine(const QString& text)
{
    if (assignIfChanged(m_statusLine, text))
        emit statusLineChanged(text);
}

void ProbeController::setLastFlipMethod(const std::optional<QString>& method)
{
    if (assignIfChanged(m_lastFlipMethod, method))
        emit lastFlipMethodChanged();
}

void ProbeController::setPeak(float peak)
{
    if (assignIfChanged(m_peak, peak))
        emit peakChanged(peak);
}

void ProbeController::setLatencyMs(double milliseconds)
{
    if (assignIfChanged(m_latencyMs, milliseconds))
        emit latencyMsChanged(milliseconds);
}

void ProbeController::setUnderruns(quint64 count)
{
    if (assignIfChanged(m_underruns, count))
        emit underrunsChanged(count);
}

void ProbeController::setTraceLines(const QStringList& lines)
{
    if (assignIfChanged(m_traceLines, lines))
        emit traceLinesChanged();
}

void ProbeController::setStatsLines(const QStringList& lines)
{
    if (assignIfChanged(m_statsLines, lines))
        emit statsLinesChanged();
}

} // namespace olbrix
