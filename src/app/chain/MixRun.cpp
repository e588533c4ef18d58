/*
 * Drives one run of the mix from engage to disengage, polling its health on a timer. `begin`
 * clears the counts and starts the timer; each tick pulls figures from the routing engine, the
 * source sessions and the inserts, and passes them through setters that signal only a real change.
 * The channel and destination lists are references to the owner's own, so each tick sees them as
 * they stand. Silent outputs are judged last in the tick and reported to the log, the status line
 * and the destination's signal.
 */
#include "app/chain/MixRun.h"

#include "app/AssignIfChanged.h"
#include "app/chain/MasterChainModel.h"
#include "app/chain/MixInserts.h"
#include "app/chain/MixSourceSessions.h"
#include "app/chain/MixStatusLine.h"
#include "app/chain/MixStatusText.h"
#include "audio/RoutingEngine.h"
#include "core/AppIdentity.h"

namespace olbrix {

MixRun::MixRun(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    RoutingEngine& routing, MixSourceSessions& sessions, MixInserts& inserts, MixStatusLine& status)
    : m_channels(channels)
    , m_destinations(destinations)
    , m_routing(routing)
    , m_sessions(sessions)
    , m_inserts(inserts)
    , m_status(status)
    , m_logger(kApplicationPrefix, "chain")
{
}

bool MixRun::isSilent(const QString& destinationID) const
{
    // `end` leaves the silence record as it was, so the engaged test keeps the last run's silent
    // outputs from showing afterwards.
    return m_isEngaged && m_silentOutputs.isSilent(destinationID);
}

void MixRun::begin()
{
    setEngaged(true);
    m_routing.resetUnderrunCount();
    setUnderruns(0);
    setShortReadFrames(0);
    m_underrunLog.reset();
    m_shortReadLog.reset();
    m_silentOutputs.reset();
    // Beginning twice without an `end` between must not leave two timers ticking.
    stopMeterTimer();
    // A plain main-thread timer, not tied to any widget: it keeps firing while a menu is open.
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(kMeterIntervalMs);
    // Queued, so the tick runs from the event loop and not inside the timer's own emission: a slot
    // it reaches may call `end`, which deletes the timer.
    connect(timer, &QTimer::timeout, this, &MixRun::refreshMeters, Qt::QueuedConnection);
    timer->start();
    m_meterTimer = timer;
}

void MixRun::end()
{
    stopMeterTimer();
    setEngaged(false);
    // Only the peaks are cleared. Latency, underruns and short reads keep their last values, and
    // `begin` sets the two counts back to zero.
    setSourcePeaks({});
}

void MixRun::stopMeterTimer()
{
    // The `QPointer` turns null on deletion, so a second call does nothing and
    // `isMeterTimerActive` answers false.
    if (m_meterTimer)
        delete m_meterTimer.data();
}

void MixRun::refreshMeters()
{
    // A tick already queued when the run ended can still arrive here.
    if (!m_isEngaged)
        return;
    const auto* mainEngine = m_routing.destinationEngine(MasterChainModel::mainID);
    // The engine answers in seconds: 0.0125 becomes 12.5 ms. Without an engine for Main the figure
    // is 0.
    setLatencyMs(mainEngine ? mainEngine->totalLatencySeconds() * 1000 : 0);
    const auto now = CountLogPace::Clock::now();
    const quint64 underruns = m_routing.underrunCount();
    // A cycle the mix could not fill is heard as a gap: it goes to the log with the count.
    if (m_underrunLog.shouldLog(underruns, now))
        m_logger.error(
            QStringLiteral("underrun: %1 cycles not filled since engage").arg(underruns).toStdString());
    setUnderruns(underruns);
    const quint64 shortReads = m_routing.shortReadFrameCount();
    // A gap padded with silence is a drop-out the listener hears: it goes to the log too.
    if (m_shortReadLog.shouldLog(shortReads, now))
        m_logger.error(QStringLiteral("short read: %1 frames of silence padded since engage")
                           .arg(shortReads)
                           .toStdString());
    setShortReadFrames(shortReads);
    // Reading the peaks also starts them afresh, so a second reader would take levels away from
    // this meter.
    setSourcePeaks(m_sessions.consumePeaks(m_channels));
    m_inserts.refreshInsertFaults();
    refreshSilentOutputs();
}

void MixRun::refreshSilentOutputs()
{
    // The loop walks the owner's list while it emits, so a directly connected slot must not add or
    // remove destinations.
    for (const MixDestination& destination : m_destinations) {
        const MasterChainEngine* engine = m_routing.destinationEngine(destination.id);
        // A destination with no running engine is dropped from the record, not judged silent; its
        // view is told only when `forget` reports a change.
        if (!engine || !engine->isRunning()) {
            if (m_silentOutputs.forget(destination.id))
                emit destinationChanged(destination.id);
            continue;
        }
        // Built before the switch since both changes need it: one to show it, the other to
        // recognise it on the status line.
        const QString text = MixStatusText::playsNothing(destination.name, SilentOutputs::kQuietSeconds);
        switch (m_silentOutputs.update(destination.id, engine->heardOutputCycles())) {
        case SilentOutputs::Change::none:
            break;
        case SilentOutputs::Change::fellSilent:
            m_logger.error(QStringLiteral("output: %1 Silent outputs since engage: %2.")
                               .arg(text)
                               .arg(m_silentOutputs.count())
                               .toStdString());
            m_status.sayAbout(destination.id, text);
            emit destinationChanged(destination.id);
            break;
        case SilentOutputs::Change::playsAgain:
            m_logger.info(("output: " + MixStatusText::playsAgain(destination.name)).toStdString());
            // The recovery replaces the line only while it still shows this destination's silence,
            // so a newer report about something else stays.
            if (m_status.text() == text)
                m_status.sayAbout(destination.id, MixStatusText::playsAgain(destination.name));
            emit destinationChanged(destination.id);
            break;
        }
    }
}

void MixRun::setEngaged(bool engaged)
{
    // The member is assigned before the signal goes out, so a slot that reads `isEngaged` gets the
    // new state.
    if (assignIfChanged(m_isEngaged, engaged))
        emit isEngagedChanged(m_isEngaged);
}

void MixRun::setLatencyMs(double value)
{
    if (assignIfChanged(m_latencyMs, value))
        emit latencyMsChanged(m_latencyMs);
}

void MixRun::setUnderruns(quint64 value)
{
    if (assignIfChanged(m_underruns, value))
        emit underrunsChanged(m_underruns);
}

void MixRun::setShortReadFrames(quint64 value)
{
    if (assignIfChanged(m_shortReadFrames, value))
        emit shortReadFramesChanged(m_shortReadFrames);
}

void MixRun::setSourcePeaks(std::map<QString, float> peaks)
{
    if (peaks == m_sourcePeaks)
        return;
    m_sourcePeaks = std::move(peaks);
    emit sourcePeaksChanged();
}

} // namespace olbrix
