// Engage, disengage and the meters of the mix.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixStatusText.h"
#include "audio/MultiOutputDevice.h"

namespace olbrix {

namespace {
MixChannel systemMixChannel()
{
    return MixChannel { QStringLiteral("sys"), QStringLiteral("System Mix"), SystemMixSource {}, 1.0f,
        { MasterChainController::mainID } };
}
} // namespace

// Over the complexity bound: one ordered sequence of steps, each with its refusal and rollback; it
// splits with the engage-and-health class next.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void MasterChainController::engage()
{
    if (m_isEngaged)
        return;
    noteRunningPlugins(true);
    if (m_channels.empty()) {
        m_channels.push_back(systemMixChannel());
        emit channelsChanged();
    }
    if (m_destinations.front().outputUIDs.isEmpty()) {
        if (const auto uid = MultiOutputDevice::defaultOutputUID())
            setOutputs({ *uid }, mainID);
    }

    bool anyStarted = false;
    QStringList startFailures;
    m_playing.clear();
    m_playingClock.clear();
    m_waiting.clear();
    const std::vector<Destination> destinations = m_destinations;
    for (const Destination& destination : destinations) {
        const QString& id = destination.id;
        m_routing->addDestination(id);
        if (auto* engine = m_routing->destinationEngine(id))
            engine->setUnits(orderedUnits(destination.id));
        pushOutputSettings(destination, outputsToPlay(destination));
        if (destination.outputUIDs.isEmpty())
            continue;
        try {
            startOnPresentOutputs(destination);
            anyStarted = true;
        } catch (const std::exception& error) {
            m_logger.error(QStringLiteral("destination %1 failed to start: %2")
                               .arg(destination.id, technicalDescription(error))
                               .toStdString());
            startFailures << MixStatusText::failure(destination.name, failureText(error));
        }
    }
    if (!anyStarted) {
        teardownRouting();
        // Outputs that were chosen and failed are not "no output": say what failed.
        setStatusLine(startFailures.isEmpty() ? MixStatusText::noOutput()
                                              : MixStatusText::noDestinationStarted(startFailures));
        return;
    }

    qsizetype opened = 0;
    qsizetype parked = 0;
    QStringList sourceFailures;
    const std::vector<MixChannel> channels = m_channels;
    for (const MixChannel& channel : channels) {
        // A program that is not running is taken when it plays; one whose destinations all lost
        // their outputs when one of them is back.
        if (!isPresent(channel)) {
            m_waiting[channel.id] = Waiting::absent;
            sourceFailures << MixStatusText::failure(channel.name, MixStatusText::absent(channel.kind));
            continue;
        }
        if (!mayTake(channel)) {
            m_waiting[channel.id] = Waiting::parked;
            ++parked;
            sourceFailures << MixStatusText::failure(channel.name, MixStatusText::noOutputToFeed());
            continue;
        }
        try {
            m_sessions.open(channel);
            ++opened;
        } catch (const std::exception& error) {
            sourceFailures << MixStatusText::failure(channel.name, failureDescription(error));
        }
    }
    // Sources that wait for an output are taken once one is chosen or back: engaged, it says so.
    if (opened == 0 && parked == 0) {
        teardownRouting();
        setStatusLine(MixStatusText::nothingOpened(sourceFailures));
        return;
    }

    setEngaged(true);
    m_routing->resetUnderrunCount();
    setUnderruns(0);
    setShortReadFrames(0);
    m_underrunLog.reset();
    m_shortReadLog.reset();
    m_silentOutputs.reset();
    if (opened == 0)
        setStatusLine(MixStatusText::engagedWithoutOutput(sourceFailures));
    else
        reportEngaged(opened, sourceFailures);
    startUITimer();
}

void MasterChainController::disengage()
{
    teardownRouting();
    if (m_uiTimer)
        delete m_uiTimer.data();
    setEngaged(false);
    setSourcePeaks({});
    setStatusLine(MixStatusText::idle());
}

std::vector<MasterChainEngine::Unit> MasterChainController::orderedUnits(const QString& destinationID) const
{
    std::vector<MasterChainEngine::Unit> units;
    const auto index = destinationIndex(destinationID);
    const auto loaded = m_loadedUnits.find(destinationID);
    if (!index || loaded == m_loadedUnits.end())
        return units;
    for (const auto& slot : m_destinations[*index].chain.slotList()) {
        if (const auto unit = loaded->second.find(slot.id); unit != loaded->second.end())
            units.push_back(unit->second);
    }
    return units;
}

// Destinations, their engines and the loaded units stay for the next engage.
void MasterChainController::teardownRouting()
{
    for (const MixChannel& channel : m_channels)
        m_sessions.close(channel.id);
    for (const Destination& destination : m_destinations)
        m_routing->stopDestination(destination.id);
    m_sessions.clear();
    m_waiting.clear();
    m_playing.clear();
    m_playingClock.clear();
    noteRunningPlugins(false);
}

void MasterChainController::startUITimer()
{
    if (m_uiTimer)
        delete m_uiTimer.data();
    // A plain main-thread timer, not tied to any widget: it keeps firing while a menu is open.
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(kMeterIntervalMs);
    connect(timer, &QTimer::timeout, this, &MasterChainController::refreshMeters, Qt::QueuedConnection);
    timer->start();
    m_uiTimer = timer;
}

void MasterChainController::refreshMeters()
{
    if (!m_isEngaged)
        return;
    const auto* mainEngine = m_routing->destinationEngine(mainID);
    setLatencyMs(mainEngine ? mainEngine->totalLatencySeconds() * 1000 : 0);
    const auto now = CountLogPace::Clock::now();
    const quint64 underruns = m_routing->underrunCount();
    // A cycle the mix could not fill is heard as a gap: it goes to the log with the count.
    if (m_underrunLog.shouldLog(underruns, now))
        m_logger.error(
            QStringLiteral("underrun: %1 cycles not filled since engage").arg(underruns).toStdString());
    setUnderruns(underruns);
    const quint64 shortReads = m_routing->shortReadFrameCount();
    // A gap padded with silence is a drop-out the listener hears: it goes to the log too.
    if (m_shortReadLog.shouldLog(shortReads, now))
        m_logger.error(QStringLiteral("short read: %1 frames of silence padded since engage")
                           .arg(shortReads)
                           .toStdString());
    setShortReadFrames(shortReads);
    refreshSourcePeaks();
    refreshInsertFaults();
    refreshSilentOutputs();
}

void MasterChainController::refreshSourcePeaks()
{
    setSourcePeaks(m_sessions.consumePeaks(m_channels));
}

} // namespace olbrix
