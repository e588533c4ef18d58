/*
 * Builds the inventories and the permission record at once, but the mix, capture and MIDI objects
 * only when their accessor is first called. A studio action comes in through the callback handed
 * to the MIDI service, and apply() turns it into calls on the mix or capture controller. A program
 * change that finds the mix busy is parked by name until the mix reports that it is free.
 * Callbacks that may outlive the model reach it through a weak copy of one anchor, which the
 * destructor drops first.
 */
#include "app/AppModel.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/midi/MidiControlService.h"
#include "app/permissions/CapturePermission.h"
#include "audio/CaptureRecorder.h"
#include "audio/DeviceInventory.h"
#include "audio/OwnProcess.h"
#include "audio/ProcessInventory.h"
#include "core/AppIdentity.h"
#include "platform/dispatch/Queue.h"
#include "platform/workspace/Workspace.h"

#include <utility>

namespace olbrix {

AppModel::AppModel(workspace::Workspace& workspace, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_deviceInventory(std::make_unique<DeviceInventory>())
    , m_processInventory(std::make_unique<ProcessInventory>())
    , m_capturePermission(std::make_unique<CapturePermission>())
    , m_anchor(std::make_shared<AppModel*>(this))
{
    m_deviceInventory->activate();
    m_processInventory->activate();
    // A take a killed run left unfinished in the recordings folder is finished now, off the main
    // thread (a take started meanwhile waits for it).
    dispatch::Queue(std::string(kApplicationPrefix) + ".takes")
        .async([folder = CaptureController::defaultDestinationDirectory(), anchor = std::weak_ptr(m_anchor)] {
            // The folder and the weak anchor were captured on the constructing thread, so this
            // background block touches no member of the model.
            auto cutShort = CaptureRecorder::finishInterruptedTakes(folder);
            if (cutShort.empty())
                return;
            // The anchor is locked on the main thread, where the model lives, so the model cannot
            // be destroyed between the check and the call.
            dispatch::Queue::main().async([anchor, cutShort = std::move(cutShort)] {
                if (const std::shared_ptr<AppModel*> model = anchor.lock())
                    (*model)->capture().reportCutShortTakes(cutShort);
            });
        });
    // midi() copies the anchor into its callback, so this call needs the anchor that the
    // initializer list has already set.
    midi().restoreIfEnabled();
}

AppModel::~AppModel()
{
    // From here on, locking the anchor gives null, so neither the MIDI callback nor a waiting
    // report of cut-short takes reaches the members torn down below.
    m_anchor.reset();
    // The MIDI service goes first so no studio action reaches a half-destroyed mix; the mix goes
    // before the permission record it holds a reference to.
    m_loadedMidi.reset();
    m_loadedChain.reset();
    m_loadedCapture.reset();
}

MasterChainController& AppModel::chain()
{
    if (!m_loadedChain) {
        m_loadedChain = std::make_unique<MasterChainController>(*m_capturePermission);
        // Queued: every view hears that the mix is free before the waiting recall starts.
        connect(
            m_loadedChain.get(), &MasterChainController::isBusyChanged, this,
            [this](bool busy) {
                // The flag dates from when the signal was sent and may be stale by now, so
                // recallPendingProgram() asks the mix again.
                if (!busy)
                    recallPendingProgram();
            },
            Qt::QueuedConnection);
        m_loadedChain->followWorld(*m_deviceInventory, *m_processInventory);
        // Sent last, so that a slot calling chain() gets this controller, already following both
        // inventories, and does not start a second one.
        emit chainCreated();
    }
    return *m_loadedChain;
}

CaptureController& AppModel::capture()
{
    if (!m_loadedCapture) {
        m_loadedCapture = std::make_unique<CaptureController>(*m_capturePermission);
        emit captureCreated();
    }
    return *m_loadedCapture;
}

MidiControlService& AppModel::midi()
{
    if (!m_loadedMidi) {
        std::weak_ptr<AppModel*> anchor = m_anchor;
        m_loadedMidi = std::make_unique<MidiControlService>([anchor](const StudioVerb& verb) {
            if (const std::shared_ptr<AppModel*> model = anchor.lock())
                (*model)->apply(verb);
        });
    }
    return *m_loadedMidi;
}

QList<AudioProcessInfo> AppModel::railProcesses()
{
    QList<AudioProcessInfo> kept;
    for (const AudioProcessInfo& process : m_processInventory->processes()) {
        if (process.pid == ownProcessID())
            continue; // its own output is no source (a feedback loop)
        if (process.isRunningOutput) {
            kept.append(process);
            continue;
        }
        // A silent process stays only if the workspace knows it as a regular application; a
        // playing one was kept above without that lookup.
        const std::optional<workspace::RunningApplication> app = m_workspace.runningApplication(process.pid);
        if (app && app->activationPolicy == workspace::ActivationPolicy::regular)
            kept.append(process);
    }
    // The sort asks for display names again and again, and each one searches all processes for a
    // twin; the per-pid name cache keeps this from querying the workspace every time.
    return sortedRailProcesses(
        kept, [this](const AudioProcessInfo& process) { return displayName(process); });
}

QString AppModel::displayName(const AudioProcessInfo& process)
{
    // Twins are looked for in the whole inventory, not in the filtered rail, so a row can carry
    // its pid because of a process the rail leaves out.
    return distinguishedProcessName(process, m_processInventory->processes(),
        [this](const AudioProcessInfo& each) { return programName(each); });
}

QString AppModel::programName(const AudioProcessInfo& process)
{
    const auto cached = m_nameCache.constFind(process.pid);
    if (cached != m_nameCache.constEnd())
        return *cached;
    const std::optional<workspace::RunningApplication> app = m_workspace.runningApplication(process.pid);
    // An empty application name counts as none: a process with bundle identifier
    // "org.example.Player" is then called "Player".
    QString name = app && !app->localizedName.isEmpty() ? app->localizedName : fallbackProcessName(process);
    m_nameCache.insert(process.pid, name);
    return name;
}

std::optional<QString> AppModel::iconSource(const AudioProcessInfo& process) const
{
    const std::optional<workspace::RunningApplication> app = m_workspace.runningApplication(process.pid);
    if (!app || app->icon.isEmpty())
        return std::nullopt;
    return app->icon;
}

QList<AudioDeviceInfo> AppModel::inputDevices() const
{
    return devicesFor(DeviceDirection::input, m_deviceInventory->devices());
}

QList<AudioDeviceInfo> AppModel::outputDevices() const
{
    return devicesFor(DeviceDirection::output, m_deviceInventory->devices());
}

QStringList AppModel::defaultBadges(const AudioDeviceInfo& device) const
{
    // The namespace prefix is needed: unqualified, the name would find this one-argument member
    // instead of the free function.
    return olbrix::defaultBadges(device, m_deviceInventory->defaultOutputID(),
        m_deviceInventory->defaultInputID(), m_deviceInventory->defaultSystemOutputID());
}

void AppModel::apply(const StudioVerb& verb)
{
    // The first studio action of a run brings the mix into being, whatever it asks.
    MasterChainController& mix = chain();
    if (const auto* gain = verb.as<StudioVerb::SetGain>()) {
        // Strips count from 1 and channels from 0: with 4 channels, strip 1 sets channels[0],
        // while strips 0 and 5 are ignored.
        const auto& channels = mix.channels();
        if (gain->strip >= 1 && std::size_t(gain->strip) <= channels.size())
            mix.setGain(channels[std::size_t(gain->strip - 1)].id, gain->gain);
    } else if (const auto* bypass = verb.as<StudioVerb::BypassSlot>()) {
        // Slots count from 0, unlike strips: with 3 slots in the main chain, index 2 is the last
        // and index 3 does nothing.
        const std::optional<MasterChainController::Destination> main
            = mix.destination(MasterChainController::mainID);
        if (!main || bypass->index < 0)
            return;
        const std::vector<InsertSlot>& chainSlots = main->chain.slotList();
        // Asking for the state a slot already has changes nothing: the slot ends as asked.
        if (std::size_t(bypass->index) < chainSlots.size()
            && chainSlots[std::size_t(bypass->index)].isBypassed != bypass->bypassed)
            mix.toggleBypass(chainSlots[std::size_t(bypass->index)].id, main->id);
    } else if (const auto* preset = verb.as<StudioVerb::RecallPreset>()) {
        recallProgram(preset->index);
    } else if (verb.as<StudioVerb::ToggleEngage>()) {
        if (mix.isEngaged())
            mix.disengage();
        else
            mix.engage();
    } else if (verb.as<StudioVerb::ToggleRecord>()) {
        // The first record action creates the controller here, so captureCreated goes out before
        // recording starts.
        CaptureController& recorder = capture();
        if (recorder.isRecording())
            recorder.stop();
        else
            recorder.record();
    }
}

void AppModel::recallProgram(int index)
{
    MasterChainController& mix = chain();
    const QStringList& names = mix.presetNames();
    // An index outside the list is dropped before anything changes, so a program already waiting
    // stays waiting.
    if (index < 0 || index >= names.size())
        return;
    // A recall or load in flight refuses another: the newest program waits for it, and a later
    // one replaces it (every one of them is in the MIDI journal).
    if (mix.isBusy()) {
        // If programs 2 and 4 arrive while the mix is busy, only names[4] is left to load. Keeping
        // the name instead of the index means a preset list that changes meanwhile cannot redirect
        // the recall.
        m_pendingProgram = names[index];
        return;
    }
    // The mix can be free while an older program still waits, because the call that releases it is
    // queued. Dropping that one here keeps it from being loaded over this newer choice.
    m_pendingProgram.reset();
    mix.loadPreset(names[index]);
}

void AppModel::recallPendingProgram()
{
    // The mix may be busy again by the time this queued call runs; the name then stays parked
    // until the next time it falls free.
    if (!m_pendingProgram || !m_loadedChain || m_loadedChain->isBusy())
        return;
    // Emptied before the load starts, so that a later busy change cannot load the same program
    // twice.
    const QString name = *std::exchange(m_pendingProgram, std::nullopt);
    m_loadedChain->loadPreset(name);
}

} // namespace olbrix
