/*
 * Keeps the mix's channels and destinations as plain vectors and brings the routing engine, the
 * parts and the views into step with edits to them. The constructor wires the parts' signals to
 * the controller's own, adds Main and picks the default output. Edits to a send look it up by id,
 * change the vectors, then signal; an unknown id changes nothing. Main is pushed first and
 * removeSend refuses it, so it stays at the front, where prepareEngage looks for it.
 */
#include "app/chain/MasterChainController.h"

#include "app/chain/MasterChainModels.h"
#include "app/chain/MixStatusText.h"
#include "audio/MultiOutputDevice.h"
#include "core/AppIdentity.h"

#include <algorithm>

namespace olbrix {

namespace {
constexpr double kSampleRate = 48000;
constexpr std::int64_t kChannelCount = 2;
// At 48000 frames a second, 4096 frames are about 85 ms of sound.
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

// Initialisers run in the header's member order, so the routing engine exists before the parts
// that are handed it. The lambda given to m_inserts reads m_run, which is built after it, so it
// must not be called until m_run exists.
MasterChainController::MasterChainController(CapturePermission& capturePermission, QObject* parent)
    : QObject(parent)
    , m_status(MixStatusText::initial())
    , m_routing(std::make_unique<RoutingEngine>(kSampleRate, kChannelCount, kMaxRenderFrames))
    , m_sessions(*m_routing, capturePermission)
    , m_outputs(m_destinations, *m_routing, m_status, [this](const QString& uid) { return deviceName(uid); })
    , m_inserts(m_destinations, *m_routing, m_status, [this] { return m_run.isEngaged(); })
    , m_run(m_channels, m_destinations, *m_routing, m_sessions, m_inserts, m_status)
    , m_logger(kApplicationPrefix, "chain")
{
    connect(&m_status, &MixStatusLine::changed, this, &MasterChainController::statusLineChanged);
    connect(&m_outputs, &MixOutputs::destinationChanged, this, &MasterChainController::destinationChanged);
    connect(&m_inserts, &MixInserts::destinationChanged, this, &MasterChainController::destinationChanged);
    connect(&m_run, &MixRun::destinationChanged, this, &MasterChainController::destinationChanged);
    connect(&m_inserts, &MixInserts::isBusyChanged, this, &MasterChainController::isBusyChanged);
    connect(&m_run, &MixRun::isEngagedChanged, this, &MasterChainController::isEngagedChanged);
    connect(&m_run, &MixRun::latencyMsChanged, this, &MasterChainController::latencyMsChanged);
    connect(&m_run, &MixRun::underrunsChanged, this, &MasterChainController::underrunsChanged);
    connect(&m_run, &MixRun::sourcePeaksChanged, this, &MasterChainController::sourcePeaksChanged);
    // Main has to be listed before setOutputs below names it by id.
    m_destinations.push_back(makeDestination(mainID, QStringLiteral("Main"), true));
    refreshPresetList();
    m_inserts.reportEndedRun();
    if (const auto uid = MultiOutputDevice::defaultOutputUID())
        setOutputs({ *uid }, mainID);
    m_models = std::make_unique<MasterChainModels>(*this);
}

// Releases what it holds; it neither disengages nor reports. Once nothing plays any more, the run
// ends cleanly for the crash record.
MasterChainController::~MasterChainController()
{
    // The sessions were handed the engine, so they are cleared while it still exists; after the
    // reset no remaining part may reach for it.
    m_sessions.clear();
    m_inserts.releaseUnits();
    m_routing.reset();
    m_inserts.endCleanly();
}

std::optional<MasterChainController::Destination> MasterChainController::destination(const QString& id) const
{
    // Hands out a copy: it outlives later edits but does not follow them.
    if (const auto index = destinationIndex(id))
        return m_destinations[*index];
    return std::nullopt;
}

std::optional<std::size_t> MasterChainController::destinationIndex(const QString& id) const
{
    // The index holds only until a destination is added or removed, so look it up again after such
    // a change.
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
    // Silence outranks the device list: a destination judged silent is described that way even
    // when its outputs are present.
    if (m_run.isSilent(destinationID))
        return MixStatusText::playsNothing(destination.name, SilentOutputs::kQuietSeconds);
    // What plays: an output that went is no part of it.
    return m_outputs.summary(destination, presentOutputs(destinationID));
}

void MasterChainController::addSend()
{
    // The counter goes up before use and removeSend does not lower it: after send.1 and send.2,
    // removing send.2 makes the next one send.3, so an old id does not come to mean a new send.
    ++m_sendCounter;
    const QString number = QString::number(m_sendCounter);
    const QString id = QStringLiteral("send.") + number;
    m_destinations.push_back(makeDestination(id, QStringLiteral("Send ") + number, false));
    emit destinationsChanged();
    // Not started: it has no outputs yet, and no source feeds it.
    if (isEngaged())
        m_routing->addDestination(id);
    m_status.recount(qsizetype(m_destinations.size())); // the engaged line counts the destinations
}

void MasterChainController::removeSend(const QString& id)
{
    const auto index = destinationIndex(id);
    if (!index || m_destinations[*index].isMain)
        return;
    // Must leave m_destinations as it is, because the index found above is used again on the next
    // line.
    m_inserts.forget(id);

    // Copied, because the entry is erased before the status line names it.
    const QString name = m_destinations[*index].name;
    bool channelsTouched = false;
    for (auto& channel : m_channels)
        channelsTouched |= channel.destinationIDs.remove(id);
    // The routes to the send are already gone from the channels here, so no channel is left
    // pointing at an erased destination.
    std::erase_if(m_destinations, [&](const Destination& d) { return d.id == id; });
    m_routing->removeDestination(id);
    m_outputs.forget(id);
    // Runs after the erase, so the send's inserts no longer count among the running plug-ins.
    m_inserts.noteRunningPlugins();

    // Signals wait until the vectors, the engine and the parts have dropped the send, so a slot
    // that reads back finds it gone everywhere.
    if (channelsTouched)
        emit channelsChanged();
    emit destinationsChanged();
    if (isEngaged()) {
        // A source that fed just this send may have nothing left to feed, so the holds are worked
        // out again. The news is not shown: the line below speaks of the removal or the new count.
        QStringList news;
        holdSources(news);
    }
    // A line about the send, or one counting the destinations, would speak of what is gone.
    if (m_status.isAbout(id))
        m_status.say(MixStatusText::sendRemoved(name));
    else
        m_status.recount(qsizetype(m_destinations.size()));
}

void MasterChainController::renameSend(const QString& id, const QString& name)
{
    const auto index = destinationIndex(id);
    // An unchanged name returns early, so the signal tells of real changes only. Routes refer to
    // the id, so a rename leaves them intact.
    if (!index || m_destinations[*index].isMain || m_destinations[*index].name == name)
        return;
    m_destinations[*index].name = name;
    emit destinationsChanged();
}

MixChannel* MasterChainController::findChannel(const QString& id)
{
    const auto it
        = std::find_if(m_channels.begin(), m_channels.end(), [&](const MixChannel& c) { return c.id == id; });
    // Points into m_channels, so the pointer is good only until a channel is added or removed.
    return it == m_channels.end() ? nullptr : &*it;
}

const MixChannel* MasterChainController::findChannel(const QString& id) const
{
    // The cast lets both overloads share one search; the search changes nothing, and the result is
    // const again on return.
    return const_cast<MasterChainController*>(this)->findChannel(id);
}

void MasterChainController::reportEngaged(qsizetype opened, const QStringList& failures)
{
    m_status.sayEngaged(opened, qsizetype(m_destinations.size()), failures);
}

std::optional<double> MasterChainController::destinationLatencyMs(const QString& destinationID) const
{
    // No engine means no figure, which differs from a latency of zero. Otherwise seconds become
    // milliseconds: 0.0125 gives 12.5.
    const MasterChainEngine* engine = m_routing->destinationEngine(destinationID);
    if (!engine)
        return std::nullopt;
    return engine->totalLatencySeconds() * 1000.0;
}

double MasterChainController::pluginDelayMs(const QString& destinationID) const
{
    return m_inserts.pluginDelayMs(destinationID);
}

} // namespace olbrix
