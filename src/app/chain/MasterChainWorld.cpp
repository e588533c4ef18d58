// The mix following the audio server's world: outputs, programs and input devices that go and come
// back, and the server itself.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixHealth.h"
#include "app/chain/MixPresence.h"
#include "app/chain/MixStatusText.h"
#include "audio/CoreAudioProperty.h"
#include "audio/DeviceInventory.h"
#include "audio/MultiOutputDevice.h"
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

void MasterChainController::followWorld(const DeviceInventory& devices, const ProcessInventory& processes)
{
    m_deviceWorld = &devices;
    m_processWorld = &processes;
    connect(&devices, &DeviceInventory::serverAnsweringChanged, this, &MasterChainController::worldChanged);
    connect(&devices, &DeviceInventory::devicesChanged, this, &MasterChainController::worldChanged);
    connect(&processes, &ProcessInventory::processesChanged, this, &MasterChainController::worldChanged);
    for (const MixChannel& channel : m_channels)
        rememberIdentity(channel);
    worldChanged();
}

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

QSet<QString> MasterChainController::outputsTakenAsPresent() const
{
    if (const auto present = presentOutputUIDs())
        return *present;
    // Without a world to go by, chosen outputs count as present.
    QSet<QString> chosen;
    for (const Destination& destination : m_destinations)
        chosen.unite(QSet<QString>(destination.outputUIDs.begin(), destination.outputUIDs.end()));
    return chosen;
}

bool MasterChainController::playsNowhere() const
{
    return MixHealth::playsNowhere(m_channels, m_destinations, outputsTakenAsPresent());
}

bool MasterChainController::isPresent(const MixChannel& channel) const
{
    if (!followsWorld())
        return true;
    if (const auto* app = std::get_if<AppSource>(&channel.kind)) {
        const auto& processes = m_processWorld->processes();
        return std::any_of(processes.begin(), processes.end(),
            [&](const AudioProcessInfo& p) { return p.id == app->processObjectID; });
    }
    if (const auto* input = std::get_if<InputDeviceSource>(&channel.kind)) {
        const auto& devices = m_deviceWorld->devices();
        return std::any_of(devices.begin(), devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == input->deviceID && d.hasInput(); });
    }
    return m_deviceWorld->isServerAnswering();
}

bool MasterChainController::isRunning(const QString& sourceID) const
{
    const MixChannel* channel = findChannel(sourceID);
    return !channel || isPresent(*channel);
}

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
    return isPresent(channel) && MixPresence::mayTake(channel, m_destinations, outputsTakenAsPresent());
}

QString MasterChainController::deviceName(const QString& uid) const
{
    const auto found = m_deviceNames.find(uid);
    return found == m_deviceNames.end() ? uid : found->second;
}

QString MasterChainController::failureText(const std::exception& error) const
{
    using DeviceError = MultiOutputDevice::DeviceError;
    const auto* output = dynamic_cast<const DeviceError*>(&error);
    if (output && output->kind() == DeviceError::Kind::unknownDevice)
        return DeviceError::unknownDevice(deviceName(output->text())).description();
    return failureDescription(error);
}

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

void MasterChainController::worldChanged()
{
    if (!followsWorld())
        return;
    for (const AudioDeviceInfo& device : m_deviceWorld->devices())
        m_deviceNames[device.uid] = device.name;
    if (!m_deviceWorld->isServerAnswering()) {
        if (m_isEngaged)
            endRun(MixStatusText::serverGone());
        publishPresence();
        return;
    }
    followSources();
    if (m_isEngaged) {
        // Sources are taken (and let go of) before their destinations start again: PipeWire then
        // puts a restarted output on the graph of the taps that run already; the other way round
        // an output to a sink made again played silence in about a third of the runs.
        QStringList sources;
        holdSources(sources);
        QStringList news;
        followDestinations(news);
        holdSources(news);
        news << sources;
        if (!news.isEmpty())
            setStatusLine(news.join(u' '));
    }
    publishPresence();
}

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
    m_absentSources = std::move(absent);
    m_nowhereDestinations = std::move(nowhere);
    emit presenceChanged();
}

namespace {

// The other processes of an application listed beside the one a source follows.
QSet<std::uint32_t> runningBeside(
    std::uint32_t followed, const QString& identity, const QList<AudioProcessInfo>& processes)
{
    QSet<std::uint32_t> beside;
    for (const AudioProcessInfo& process : processes) {
        if (process.id != followed && process.bundleID == identity)
            beside.insert(process.id);
    }
    return beside;
}

} // namespace

void MasterChainController::followSources()
{
    const auto& processes = m_processWorld->processes();
    std::optional<std::uint32_t> own;
    QSet<std::uint32_t> taken;
    for (const AudioProcessInfo& process : processes) {
        if (process.pid == ownProcessID())
            own = process.id;
    }
    for (const MixChannel& channel : m_channels) {
        if (const auto* app = std::get_if<AppSource>(&channel.kind); app && isPresent(channel))
            taken.insert(app->processObjectID);
    }
    bool changed = false;
    for (MixChannel& channel : m_channels) {
        const auto identity = m_sourceIdentity.find(channel.id);
        if (isPresent(channel)) {
            if (const auto* app = std::get_if<AppSource>(&channel.kind);
                app && identity != m_sourceIdentity.end())
                m_bystanders[channel.id] = runningBeside(app->processObjectID, identity->second, processes);
            continue;
        }
        if (identity == m_sourceIdentity.end())
            continue;
        std::optional<SourceKind> next;
        if (auto* app = std::get_if<AppSource>(&channel.kind)) {
            if (const auto process = MixPresence::followedProcess(app->processObjectID, identity->second,
                    processes, taken + m_bystanders[channel.id], own)) {
                taken.insert(*process);
                next = AppSource { *process };
            }
        } else if (std::holds_alternative<InputDeviceSource>(channel.kind)) {
            for (const AudioDeviceInfo& device : m_deviceWorld->devices()) {
                if (device.uid == identity->second && device.hasInput())
                    next = InputDeviceSource { device.id };
            }
        }
        if (!next)
            continue;
        // What was open on the object that went is let go; the new one is taken when it may.
        if (m_isEngaged) {
            closeChannel(channel.id);
            m_waiting[channel.id] = Waiting::absent;
        }
        channel.kind = *next;
        changed = true;
    }
    if (changed)
        emit channelsChanged();
}

void MasterChainController::followDestinations(QStringList& news)
{
    const QSet<QString> present = *presentOutputUIDs();
    for (const Destination& destination : std::vector<Destination>(m_destinations)) {
        if (destination.outputUIDs.isEmpty())
            continue;
        const QStringList playable = MixPresence::playableOutputs(destination.outputUIDs, present);
        const QStringList before = m_playing[destination.id];
        if (playable == before)
            continue;
        const auto clock = m_playingClock.find(destination.id);
        QStringList gone;
        QStringList back;
        bool clockGone = clock == m_playingClock.end();
        for (const QString& uid : before) {
            if (!playable.contains(uid)) {
                gone << deviceName(uid);
                clockGone = clockGone || clock->second == uid;
            }
        }
        for (const QString& uid : playable) {
            if (!before.contains(uid))
                back << deviceName(uid);
        }
        if (playable.isEmpty()) {
            m_routing->stopDestination(destination.id);
            m_playing[destination.id].clear();
            m_playingClock.erase(destination.id);
            news << MixStatusText::outputsLost(destination.name, gone);
            continue;
        }
        // An aggregate that lost only outputs its clock does not depend on plays on to the rest
        // without a gap; it is made again when one comes back.
        if (back.isEmpty() && !clockGone) {
            m_playing[destination.id] = playable;
            news << MixStatusText::outputsChanged(destination.name, playable.size(), gone, back);
            continue;
        }
        try {
            startOnPresentOutputs(destination);
        } catch (const std::exception& error) {
            news << MixStatusText::couldNotSwitch(destination.name, failureDescription(error));
            continue;
        }
        if (before.isEmpty())
            news << MixStatusText::outputsBack(destination.name, back);
        else
            news << MixStatusText::outputsChanged(destination.name, playable.size(), gone, back);
    }
}

void MasterChainController::holdSources(QStringList& news)
{
    QStringList parked;
    for (const MixChannel& channel : std::vector<MixChannel>(m_channels)) {
        const bool open = m_tapSessions.contains(channel.id) || m_inputSessions.contains(channel.id);
        const bool present = isPresent(channel);
        const bool may = mayTake(channel);
        if (open && !may) {
            closeChannel(channel.id);
            m_waiting[channel.id] = present ? Waiting::parked : Waiting::absent;
            if (!present)
                news << MixStatusText::sourceAway(channel.name, isApp(channel));
            else if (!std::holds_alternative<InputDeviceSource>(channel.kind))
                parked << channel.name;
            continue;
        }
        const auto waiting = m_waiting.find(channel.id);
        if (open || waiting == m_waiting.end())
            continue;
        if (!may) {
            // Parked, and now gone as well: said once.
            if (!present && waiting->second == Waiting::parked)
                waiting->second = Waiting::absent;
            continue;
        }
        const Waiting was = waiting->second;
        m_waiting.erase(waiting);
        try {
            openChannel(channel);
        } catch (const std::exception& error) {
            news << MixStatusText::couldNotTakeAgain(channel.name, failureDescription(error));
            continue;
        }
        if (was == Waiting::absent)
            news << MixStatusText::sourceBack(channel.name);
    }
    if (!parked.isEmpty())
        news << MixStatusText::playingAtOwnOutputs(parked);
}

void MasterChainController::endRun(const QString& why)
{
    teardownRouting();
    if (m_uiTimer)
        delete m_uiTimer.data();
    setEngaged(false);
    setSourcePeaks({});
    setStatusLine(why);
}

} // namespace olbrix
