#include "app/chain/MasterChainController.h"

#include "app/AssignIfChanged.h"
#include "app/chain/MasterChainModels.h"
#include "app/chain/MixStatusText.h"
#include "app/plugins/PluginWindowManager.h"
#include "audio/MultiOutputDevice.h"
#include "core/AppIdentity.h"
#include "core/OutputRouting.h"

#include <algorithm>

namespace olbrix {

namespace {
constexpr double kSampleRate = 48000;
constexpr std::int64_t kChannelCount = 2;
constexpr std::int64_t kMaxRenderFrames = 4096;

MixDestination makeDestination(QString id, QString name, bool isMain)
{
    MixDestination destination;
    destination.id = std::move(id);
    destination.name = std::move(name);
    destination.isMain = isMain;
    return destination;
}
} // namespace

MasterChainController::MasterChainController(CapturePermission& capturePermission, QObject* parent)
    : QObject(parent)
    , m_statusLine(MixStatusText::initial())
    , m_routing(std::make_unique<RoutingEngine>(kSampleRate, kChannelCount, kMaxRenderFrames))
    , m_sessions(*m_routing, capturePermission)
    , m_capturePermission(capturePermission)
    , m_logger(kApplicationPrefix, "chain")
{
    m_destinations.push_back(makeDestination(mainID, QStringLiteral("Main"), true));
    refreshPresetList();
    reportEndedRun();
    if (const auto uid = MultiOutputDevice::defaultOutputUID())
        setOutputs({ *uid }, mainID);
    m_models = std::make_unique<MasterChainModels>(*this);
}

// Releases what it holds; it neither disengages nor reports. Once nothing plays any more, the run
// ends cleanly for the crash record.
MasterChainController::~MasterChainController()
{
    m_sessions.clear();
    m_loadedUnits.clear();
    m_routing.reset();
    m_loadingPlugin.reset();
    m_crashRecord.endCleanly();
}

std::optional<MasterChainController::Destination> MasterChainController::destination(const QString& id) const
{
    if (const auto index = destinationIndex(id))
        return m_destinations[*index];
    return std::nullopt;
}

std::optional<std::size_t> MasterChainController::destinationIndex(const QString& id) const
{
    for (std::size_t i = 0; i < m_destinations.size(); ++i) {
        if (m_destinations[i].id == id)
            return i;
    }
    return std::nullopt;
}

std::vector<MasterChainController::Destination> MasterChainController::sends() const
{
    std::vector<Destination> result;
    std::copy_if(m_destinations.begin(), m_destinations.end(), std::back_inserter(result),
        [](const Destination& d) { return !d.isMain; });
    return result;
}

QString MasterChainController::outputSummary(const QString& destinationID) const
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return {};
    const auto& destination = m_destinations[*index];
    if (m_isEngaged && m_silentOutputs.isSilent(destinationID))
        return MixStatusText::playsNothing(destination.name, SilentOutputs::kQuietSeconds);
    // What plays: an output that went is no part of it.
    const QStringList outputs = presentOutputs(destinationID);
    const auto route = OutputRouting::route(outputs, MultiOutputDevice::defaultOutputUID());
    // "drift-compensated" only when it is true of every output the aggregate does not clock from.
    const auto clock = destination.preferredClockUID ? destination.preferredClockUID
                                                     : MultiOutputDevice::defaultOutputUID();
    qsizetype driftOff = 0;
    // Named: the aggregate points into it.
    const auto clockedRoute = OutputRouting::route(outputs, clock);
    if (const auto* aggregate = clockedRoute.asAggregate())
        for (const QString& uid : aggregate->others)
            if (!isDriftEnabled(uid, destinationID))
                ++driftOff;
    return MixStatusText::outputSummary(route, driftOff);
}

void MasterChainController::addSend()
{
    ++m_sendCounter;
    const QString number = QString::number(m_sendCounter);
    const QString id = QStringLiteral("send.") + number;
    m_destinations.push_back(makeDestination(id, QStringLiteral("Send ") + number, false));
    emit destinationsChanged();
    // Not started: it has no outputs yet, and no source feeds it.
    if (m_isEngaged)
        m_routing->addDestination(id);
    if (const auto line = m_engagedLine)
        reportEngaged(line->opened, line->failures); // it counts the destinations
}

void MasterChainController::removeSend(const QString& id)
{
    const auto index = destinationIndex(id);
    if (!index || m_destinations[*index].isMain)
        return;
    for (const auto& slot : m_destinations[*index].chain.slotList())
        PluginWindowManager::shared().close(slot.id);

    const QString name = m_destinations[*index].name;
    bool channelsTouched = false;
    for (auto& channel : m_channels)
        channelsTouched |= channel.destinationIDs.remove(id);
    m_loadedUnits.erase(id);
    std::erase_if(m_destinations, [&](const Destination& d) { return d.id == id; });
    m_routing->removeDestination(id);
    m_playing.erase(id);
    noteRunningPlugins();

    if (channelsTouched)
        emit channelsChanged();
    emit destinationsChanged();
    if (m_isEngaged) {
        QStringList news;
        holdSources(news);
    }
    // A line about the send, or one counting the destinations, would speak of what is gone.
    if (m_statusDestinationID == id)
        setStatusLine(MixStatusText::sendRemoved(name));
    else if (const auto line = m_engagedLine)
        reportEngaged(line->opened, line->failures);
}

void MasterChainController::renameSend(const QString& id, const QString& name)
{
    const auto index = destinationIndex(id);
    if (!index || m_destinations[*index].isMain || m_destinations[*index].name == name)
        return;
    m_destinations[*index].name = name;
    emit destinationsChanged();
}

MixChannel* MasterChainController::findChannel(const QString& id)
{
    const auto it
        = std::find_if(m_channels.begin(), m_channels.end(), [&](const MixChannel& c) { return c.id == id; });
    return it == m_channels.end() ? nullptr : &*it;
}

const MixChannel* MasterChainController::findChannel(const QString& id) const
{
    return const_cast<MasterChainController*>(this)->findChannel(id);
}

void MasterChainController::setStatusLine(const QString& text)
{
    m_statusDestinationID.reset();
    m_engagedLine.reset();
    if (assignIfChanged(m_statusLine, text))
        emit statusLineChanged(m_statusLine);
}

void MasterChainController::reportAbout(const QString& destinationID, const QString& text)
{
    setStatusLine(text);
    m_statusDestinationID = destinationID;
}

void MasterChainController::reportEngaged(qsizetype opened, const QStringList& failures)
{
    setStatusLine(MixStatusText::engaged(opened, qsizetype(m_destinations.size()), failures));
    m_engagedLine = EngagedLine { opened, failures };
}

void MasterChainController::setEngaged(bool engaged)
{
    if (assignIfChanged(m_isEngaged, engaged))
        emit isEngagedChanged(m_isEngaged);
}

void MasterChainController::setLatencyMs(double value)
{
    if (assignIfChanged(m_latencyMs, value))
        emit latencyMsChanged(m_latencyMs);
}

void MasterChainController::setShortReadFrames(quint64 value)
{
    m_shortReadFrames = value;
}

void MasterChainController::setUnderruns(quint64 value)
{
    if (assignIfChanged(m_underruns, value))
        emit underrunsChanged(m_underruns);
}

void MasterChainController::setSourcePeaks(std::map<QString, float> peaks)
{
    if (peaks == m_sourcePeaks)
        return;
    m_sourcePeaks = std::move(peaks);
    emit sourcePeaksChanged();
}

std::optional<double> MasterChainController::destinationLatencyMs(const QString& destinationID) const
{
    const MasterChainEngine* engine = m_routing->destinationEngine(destinationID);
    if (!engine)
        return std::nullopt;
    return engine->totalLatencySeconds() * 1000.0;
}

double MasterChainController::pluginDelayMs(const QString& destinationID) const
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return 0.0;
    double seconds = 0.0;
    for (const InsertSlot& slot : m_destinations[*index].chain.slotList()) {
        if (slot.isBypassed)
            continue;
        if (const auto unit = loadedUnit(slot.id, destinationID))
            seconds += unit->latency();
    }
    return seconds * 1000.0;
}

} // namespace olbrix
