// The mix following the audio server's world: outputs, programs and input devices that go and come
// back, and the server itself.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixHealth.h"
#include "app/chain/MixPresence.h"
#include "app/chain/MixStatusText.h"
#include "app/chain/MixWorldPlan.h"
#include "audio/CoreAudioProperty.h"
#include "audio/DeviceInventory.h"
#include "audio/OwnProcess.h"
#include "audio/ProcessInventory.h"

#include <algorithm>

namespace olbrix {

namespace {

bool isApp(const MixChannel& channel)
{
    return std::holds_alternative<AppSource>(channel.kind);
}

} // namespace

// Keeps the addresses of both inventories, so they must live as long as the controller uses them.
// To be called once: a second call would connect the signals again, and every change would run
// worldChanged twice.
void MasterChainController::followWorld(const DeviceInventory& devices, const ProcessInventory& processes)
{
    m_deviceWorld = &devices;
    m_processWorld = &processes;
    connect(&devices, &DeviceInventory::serverAnsweringChanged, this, &MasterChainController::worldChanged);
    connect(&devices, &DeviceInventory::devicesChanged, this, &MasterChainController::worldChanged);
    connect(&processes, &ProcessInventory::processesChanged, this, &MasterChainController::worldChanged);
    // Channels may have been added before there was a world. Their identities are read first,
    // because the plan made in worldChanged works from them.
    for (const MixChannel& channel : m_channels)
        rememberIdentity(channel);
    worldChanged();
}

// Nullopt means that no world is followed, which is not the same as an empty set: then the world
// is known and has no outputs.
std::optional<QSet<QString>> MasterChainController::presentOutputUIDs() const
{
    if (!followsWorld())
        return std::nullopt;
    return MixHealth::outputUIDs(m_deviceWorld->devices());
}

QStringList MasterChainController::presentOutputs(const QString& destinationID) const
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return {};
    const QStringList& chosen = m_destinations[*index].outputUIDs;
    const auto present = presentOutputUIDs();
    return present ? MixPresence::playableOutputs(chosen, *present) : chosen;
}

// Stands in for presentOutputUIDs where a set is needed in every case, as in playsNowhere, also
// without a world.
QSet<QString> MasterChainController::outputsTakenAsPresent() const
{
    return MixWorldPlan::outputsTakenAsPresent(m_destinations, world());
}

bool MasterChainController::playsNowhere() const
{
    return MixHealth::playsNowhere(m_channels, m_destinations, outputsTakenAsPresent());
}

bool MasterChainController::isPresent(const MixChannel& channel) const
{
    return MixWorldPlan::isPresent(channel, world());
}

// A fresh snapshot on each call. The own process is left empty here; worldChanged fills it in
// before it plans.
std::optional<MixWorldPlan::World> MasterChainController::world() const
{
    if (!followsWorld())
        return std::nullopt;
    return MixWorldPlan::World { m_deviceWorld->isServerAnswering(), m_deviceWorld->devices(),
        m_processWorld->processes(), std::nullopt };
}

// Gathers what the controller, its sessions and its outputs hold at this moment. The planner sees
// only this, so a plan is out of date once sources or outputs have changed, and holdSources builds
// it anew.
MixWorldPlan::Mix MasterChainController::heldMix() const
{
    MixWorldPlan::Mix mix { m_channels, m_destinations, isEngaged(), m_sourceIdentity, m_bystanders,
        m_sessions.openIDs(), m_waiting, m_outputs.playing(), m_outputs.playingClock() };
    return mix;
}

bool MasterChainController::isRunning(const QString& sourceID) const
{
    const MixChannel* channel = findChannel(sourceID);
    return !channel || isPresent(*channel);
}

// An unknown destination gives false, so it is not shown as one that lost its outputs.
bool MasterChainController::goesNowhere(const QString& destinationID) const
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return false;
    const QStringList& chosen = m_destinations[*index].outputUIDs;
    const auto present = presentOutputUIDs();
    // Without a world to go by, chosen outputs count as present.
    return present ? MixHealth::goesNowhere(chosen, *present) : chosen.isEmpty();
}

bool MasterChainController::mayTake(const MixChannel& channel) const
{
    return MixWorldPlan::mayTake(channel, m_destinations, world());
}

// Falls back to the uid for a device that worldChanged has not seen. Names of devices that have
// gone are not removed there, so a message can still name them.
QString MasterChainController::deviceName(const QString& uid) const
{
    const auto found = m_deviceNames.find(uid);
    return found == m_deviceNames.end() ? uid : found->second;
}

// Stores the bundle id of a program or the uid of an input device, read from the audio server.
// Object ids belong to one appearance of a program or device, while these strings can be
// recognised when it comes back under another id. A failed or empty read leaves the identity known
// so far in place.
void MasterChainController::rememberIdentity(const MixChannel& channel)
{
    std::optional<QString> identity;
    if (const auto* app = std::get_if<AppSource>(&channel.kind))
        identity = AudioObject(app->processObjectID)
                       .tryReadString(hal::kSelectorProcessBundleID, hal::kScopeGlobal);
    else if (const auto* input = std::get_if<InputDeviceSource>(&channel.kind))
        identity = AudioObject(input->deviceID).tryReadString(hal::kSelectorDeviceUID, hal::kScopeGlobal);
    if (identity && !identity->isEmpty())
        m_sourceIdentity[channel.id] = *identity;
}

// Brings the mix in line with the world after any change. One plan is made from the state before
// anything is touched, and its steps follow in a fixed order: sources are retargeted, then held or
// taken, then outputs follow, and presence is published last. Without a followed world nothing
// happens.
void MasterChainController::worldChanged()
{
    auto now = world();
    if (!now)
        return;
    for (const AudioDeviceInfo& device : now->devices)
        m_deviceNames[device.uid] = device.name;
    for (const AudioProcessInfo& process : now->processes) {
        if (process.pid == ownProcessID())
            now->ownProcess = process.id;
    }
    const MixWorldPlan::Plan plan = MixWorldPlan::plan(heldMix(), *now);
    // With the server gone there is nothing to retarget or hold, so the run ends and the rest of
    // the plan is left alone. Presence is still published, for the views to show what is missing.
    if (plan.serverGone) {
        if (isEngaged())
            endRun(MixStatusText::serverGone());
        publishPresence();
        return;
    }
    // Comes before the holds, because taking a source opens the channel's current kind, which has
    // to name the new object by then.
    followSources(plan);
    if (isEngaged()) {
        // Sources are taken (and let go of) before their destinations start again: PipeWire then
        // puts a restarted output on the graph of the taps that run already; the other way round
        // an output to a sink made again played silence in about a third of the runs.
        QStringList sources;
        // What the sources have to say is kept apart and added at the end, so the status line
        // tells of the outputs first although the sources were handled first.
        applyHolds(plan.holds, sources);
        QStringList news;
        const auto present = presentOutputUIDs();
        for (const MixWorldPlan::OutputChange& change : plan.outputs)
            news << m_outputs.follow(change, present);
        // The outputs have changed since the plan was made, so what may be held is worked out
        // again from the present state.
        holdSources(news);
        news << sources;
        if (!news.isEmpty())
            m_status.say(news.join(u' '));
    }
    publishPresence();
}

// Works out both sets anew and emits only if one differs from the last published. If one program
// quits, its id joins the absent set and one signal goes out; a further call with the same world
// emits nothing.
void MasterChainController::publishPresence()
{
    QSet<QString> absent;
    for (const MixChannel& channel : m_channels) {
        if (!isPresent(channel))
            absent.insert(channel.id);
    }
    QSet<QString> nowhere;
    for (const Destination& destination : m_destinations) {
        if (goesNowhere(destination.id))
            nowhere.insert(destination.id);
    }
    if (absent == m_absentSources && nowhere == m_nowhereDestinations)
        return;
    // Stored before the signal, so a listener that leads back here compares with the new sets and
    // does not set off a second one.
    m_absentSources = std::move(absent);
    m_nowhereDestinations = std::move(nowhere);
    emit presenceChanged();
}

// Points channels at the objects that replaced theirs. The session is closed before the kind
// changes, and the source is marked absent, so that a later hold can take it again and report it
// as back.
void MasterChainController::followSources(const MixWorldPlan::Plan& plan)
{
    for (const auto& [id, bystanders] : plan.bystanders)
        m_bystanders[id] = bystanders;
    for (const MixWorldPlan::Retarget& retarget : plan.retargets) {
        MixChannel* channel = findChannel(retarget.sourceID);
        // What was open on the object that went is let go; the new one is taken when it may.
        if (isEngaged()) {
            m_sessions.close(retarget.sourceID);
            m_waiting[retarget.sourceID] = Waiting::absent;
        }
        // The id stays, though it was made from the old kind: routes, kept gains and sessions are
        // all found by it. That is why hasSource compares the kind as well.
        channel->kind = retarget.kind;
    }
    if (!plan.retargets.empty())
        emit channelsChanged();
}

void MasterChainController::holdSources(QStringList& news)
{
    applyHolds(MixWorldPlan::planHolds(heldMix(), world()), news);
}

// Carries out the holds in the order given and adds to the news. Every hold must name a channel
// still in the mix, since the lookup is not checked. Parked sources are collected first, so two
// programs let go in one pass give one sentence naming both.
void MasterChainController::applyHolds(const std::vector<MixWorldPlan::Hold>& holds, QStringList& news)
{
    using Act = MixWorldPlan::Hold::Act;
    QStringList parked;
    for (const MixWorldPlan::Hold& hold : holds) {
        const MixChannel channel = *findChannel(hold.sourceID);
        if (hold.act == Act::markAbsent) {
            m_waiting[channel.id] = Waiting::absent;
        } else if (hold.act == Act::letGo) {
            m_sessions.close(channel.id);
            m_waiting[channel.id] = hold.waiting;
            if (hold.waiting == Waiting::absent)
                news << MixStatusText::sourceAway(channel.name, isApp(channel));
            else if (!std::holds_alternative<InputDeviceSource>(channel.kind))
                parked << channel.name;
        } else {
            // Cleared before the attempt, so a source that fails to open is no longer marked as
            // waiting. The reason it waited comes from the hold.
            m_waiting.erase(channel.id);
            takeAgain(channel, hold.waiting, news);
        }
    }
    if (!parked.isEmpty())
        news << MixStatusText::playingAtOwnOutputs(parked);
}

// A failure becomes news instead of an exception, so the remaining holds are still carried out. A
// source that was only parked comes back without a word, while one that was absent is announced.
void MasterChainController::takeAgain(const MixChannel& channel, Waiting was, QStringList& news)
{
    try {
        m_sessions.open(channel);
    } catch (const std::exception& error) {
        news << MixStatusText::couldNotTakeAgain(channel.name, failureDescription(error));
        return;
    }
    if (was == Waiting::absent)
        news << MixStatusText::sourceBack(channel.name);
}

// The reason is said last, after the routing is down and the run has ended, so it describes a
// state already reached.
void MasterChainController::endRun(const QString& why)
{
    teardownRouting();
    m_run.end();
    m_status.say(why);
}

} // namespace olbrix
