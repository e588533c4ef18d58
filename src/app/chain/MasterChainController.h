#pragma once

#include "app/chain/MasterChainModel.h"
#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "app/chain/MixInserts.h"
#include "app/chain/MixOutputs.h"
#include "app/chain/MixPresetList.h"
#include "app/chain/MixRun.h"
#include "app/chain/MixSourceSessions.h"
#include "app/chain/MixSourcesModel.h"
#include "app/chain/MixStatusLine.h"
#include "app/chain/MixWorldPlan.h"
#include "audio/AudioUnitHost.h"
#include "audio/ChainPresetStore.h"
#include "audio/DeviceInputSession.h"
#include "audio/MasterChainEngine.h"
#include "audio/ProcessTapSession.h"
#include "audio/RoutingEngine.h"
#include "core/AudioUnitDescriptor.h"
#include "platform/dispatch/Queue.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

class CapturePermission;
class DeviceInventory;
struct MasterChainModels;
class ProcessInventory;

// The one controller of the live mix: sources, destinations, routes and gains as plain state,
// driven into the routing engine, and the parts it wires together: the destinations' outputs
// (MixOutputs) and inserts (MixInserts), the run and its health (MixRun), the sources' taps and
// captures (MixSourceSessions), the presets (MixPresetList) and the status line (MixStatusLine).
// While engaged every edit acts on the audio at once. Operations neither throw nor return a
// status: what a user should know goes to `statusLine`. Each observable value signals only real
// changes. Main thread only: construction, every call and destruction.
class MasterChainController final : public QObject, public MasterChainModel {
    Q_OBJECT

public:
    using MixChannel = olbrix::MixChannel;
    using Destination = MixDestination;
    using KeptGain = MixSourcesModel::KeptGain;

    static constexpr int kMeterIntervalMs = MixRun::kMeterIntervalMs;

    // `capturePermission` must outlive the controller.
    explicit MasterChainController(CapturePermission& capturePermission, QObject* parent = nullptr);
    ~MasterChainController() override;

    // The parts the views read (MasterChainModels.cpp).
    MixSourcesModel& sources() override;
    MixOutputsModel& outputs() override;
    MixInsertsModel& inserts() override;
    MixRunModel& run() override;
    MixFiguresModel& figures() override;
    MixPresetsModel& presets() override;

    // Observable state.
    const std::vector<MixChannel>& channels() const { return m_channels; }
    const std::vector<Destination>& destinations() const { return m_destinations; }
    bool isEngaged() const { return m_run.isEngaged(); }
    const QString& statusLine() const { return m_status.text(); }
    double latencyMs() const { return m_run.latencyMs(); }
    quint64 underruns() const { return m_run.underruns(); }
    // Times an output fell silent while the mix played since the engage.
    quint64 silentOutputCount() const { return m_run.silentOutputCount(); }
    // Frames of silence padded into cycles whose edge ring held too little, since engage.
    quint64 shortReadFrames() const { return m_run.shortReadFrames(); }
    bool isBusy() const { return m_inserts.isBusy(); }
    // The stored presets' names, as the last listing of the presets folder found them (read off
    // the main thread: at construction and after each save they arrive a moment later).
    const QStringList& presetNames() const { return m_presets.names(); }
    // The ".json" files of the presets folder that are no preset this version reads, and why.
    const std::vector<ChainPresetStore::Unreadable>& unreadablePresets() const
    {
        return m_presets.unreadable();
    }
    const std::map<QString, float>& sourcePeaks() const { return m_run.sourcePeaks(); }
    std::optional<double> destinationLatencyMs(const QString& destinationID) const;
    double pluginDelayMs(const QString& destinationID) const;
    // The audio side (diagnostics and tests).
    RoutingEngine& routing() { return *m_routing; }
    const RoutingEngine& routing() const { return *m_routing; }

    // Destinations.
    std::optional<Destination> destination(const QString& id) const;
    std::vector<Destination> sends() const;
    QString outputSummary(const QString& destinationID) const;
    // The destination's chosen outputs that are present now (all chosen ones without a world).
    QStringList presentOutputs(const QString& destinationID) const;
    // Every destination that sources feed goes nowhere: engaged, nothing is heard through the mix.
    bool playsNowhere() const;
    void addSend();
    void removeSend(const QString& id);
    void renameSend(const QString& id, const QString& name);

    // Sources, routes and gains.
    // Adding a source already in the mix does nothing.
    void addChannel(const SourceKind& kind, const QString& name);
    // Whether the source is in the mix (one that followed its application to this process counts).
    bool hasSource(const SourceKind& kind) const;
    void removeChannel(const QString& id);
    bool isRouted(const QString& sourceID, const QString& destinationID) const;
    void toggleRoute(const QString& sourceID, const QString& destinationID);
    // NaN changes nothing.
    void setGain(const QString& sourceID, float gain);

    // Mute silences a source and keeps the gain it had: one kept gain per source, whichever view
    // muted it, dropped with the source. Muting a source that is already silent keeps what was
    // kept. Unmute gives the kept gain back, or unity when none was kept; `kept` says whether
    // the kept gain stays for the next unmute.
    void mute(const QString& sourceID);
    void unmute(const QString& sourceID, KeptGain kept = KeptGain::keep);
    std::optional<float> gainBeforeMute(const QString& sourceID) const;

    // Outputs, clock master, drift and delay pad.
    void setOutputs(const QStringList& uids, const QString& destinationID);
    void setPreferredClock(const std::optional<QString>& uid, const QString& destinationID);
    void setDriftEnabled(bool on, const QString& uid, const QString& destinationID);
    bool isDriftEnabled(const QString& uid, const QString& destinationID) const;
    // Limited to 0–500 ms; NaN changes nothing.
    void setOutputDelayMs(double milliseconds, const QString& uid, const QString& destinationID);

    // Engage and disengage.
    void engage();
    void disengage();

    // Inserts and plug-in loading. Loading is the one asynchronous operation: it returns at once
    // and reports in `statusLine`; one load or recall at a time.
    static constexpr double kPluginLoadTimeoutSeconds = MixInserts::kPluginLoadTimeoutSeconds;
    void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID);
    void openEditor(const QUuid& slotID, const QString& destinationID);
    void removeSlot(const QUuid& slotID, const QString& destinationID);
    // List-move convention: `to` counts positions before the move.
    void moveSlot(int from, int to, const QString& destinationID);
    void toggleBypass(const QUuid& slotID, const QString& destinationID);
    QString insertWarning(const QUuid& slotID) const;
    // The unit loaded for a slot, if any (editors, diagnostics and tests).
    std::shared_ptr<au::AudioUnit> loadedUnit(const QUuid& slotID, const QString& destinationID) const;

    // Chain presets of Main (MasterChainPresets.cpp). A recall returns at once, replaces Main's
    // chain as a whole or not at all, and returns silently while a load or recall is in flight.
    void savePreset(const QString& name);
    void loadPreset(const QString& name);
    // Lists the presets folder again on a queue of its own; `presetNames` and
    // `unreadablePresets` follow on the main thread. A later listing supersedes an earlier one.
    void refreshPresetList();

    // One meter tick (what the 0.25 s timer does): Main's latency, the underrun and short-read
    // totals, each open source's peak and the inserts whose output was silenced. Does nothing while
    // disengaged. Public so tests can tick in virtual time.
    void refreshMeters();
    bool isMeterTimerActive() const { return m_run.isMeterTimerActive(); }
    // The open capture of an input-device source, if any (diagnostics and tests).
    const DeviceInputSession* inputSession(const QString& sourceID) const;

    // The audio server's world as the two inventories publish it (both must outlive the
    // controller). From then on the mix follows it: a destination whose outputs are all gone stops,
    // and the sources that fed only such destinations are let go, so their programs play at their
    // own outputs; when an output comes back its destinations play there again and their sources are
    // taken again. A source's program that quits is let go at once, and a program of the same
    // application that plays again is taken again (the source follows it, engaged or not); an input
    // device unplugged and plugged in again likewise. When the server stops answering the run ends.
    // Each change is reported in the status line.
    void followWorld(const DeviceInventory& devices, const ProcessInventory& processes);
    // False while the source's program is not running, or its input device not connected, as the
    // followed inventories tell (true while the controller follows none).
    bool isRunning(const QString& sourceID) const;
    // No chosen output of the destination is present now (or none is chosen).
    bool goesNowhere(const QString& destinationID) const;

signals:
    // What each part the views read signals, with the same meaning (MixSourcesModel and the rest).
    void channelsChanged();
    void sourceChanged(const QString& sourceID);
    void destinationsChanged();
    void destinationChanged(const QString& destinationID);
    void isEngagedChanged(bool engaged);
    void statusLineChanged(const QString& statusLine);
    void latencyMsChanged(double latencyMs);
    void underrunsChanged(quint64 underruns);
    void isBusyChanged(bool busy);
    void presetNamesChanged();
    void unreadablePresetsChanged();
    void sourcePeaksChanged();
    void presenceChanged();

private:
    std::optional<std::size_t> destinationIndex(const QString& id) const;
    MixChannel* findChannel(const QString& id);
    const MixChannel* findChannel(const QString& id) const;

    // The engaged line again, with the destinations as they are now.
    void reportEngaged(qsizetype opened, const QStringList& failures);
    // Restarts an engaged destination with its current outputs, its sources held or taken first;
    // false when its start failed (the failure is then in the status line).
    bool restartDestinationOutputs(const QString& id);

    // Engage's steps (MasterChainEngage.cpp).
    // An empty mix takes the system mix; Main without outputs the default one.
    void prepareEngage();
    struct OpenedSources {
        qsizetype opened = 0;
        // Sources that wait for an output to feed.
        qsizetype parked = 0;
        QStringList failures;
    };
    OpenedSources openSources();
    void teardownRouting();

    // Presets (MasterChainPresets.cpp).
    struct Recall;
    void recallNext(const std::shared_ptr<Recall>& recall);
    void failRecall(Recall& recall, const QString& why);
    void finishRecall(const std::shared_ptr<Recall>& recall);
    void applyPresetListing(ChainPresetStore::Listing listing);

    // Following the world (MasterChainWorld.cpp): the controller applies what MixWorldPlan plans.
    using Waiting = MixWorldPlan::Waiting;
    bool followsWorld() const { return m_deviceWorld && m_processWorld; }
    // The followed world now; none while no world is followed.
    std::optional<MixWorldPlan::World> world() const;
    // What the mix holds, as the plan reads it.
    MixWorldPlan::Mix heldMix() const;
    std::optional<QSet<QString>> presentOutputUIDs() const;
    // The present outputs, or without a world to go by every chosen one.
    QSet<QString> outputsTakenAsPresent() const;
    // Whether the source's program or device is listed (true for the system mix, and while no
    // world is followed).
    bool isPresent(const MixChannel& channel) const;
    bool mayTake(const MixChannel& channel) const;
    void worldChanged();
    // Sources whose program or device went follow another of the same application or UID.
    void followSources(const MixWorldPlan::Plan& plan);
    // Lets go of the sources that may not be tapped now and takes again those waiting that may.
    void holdSources(QStringList& news);
    void applyHolds(const std::vector<MixWorldPlan::Hold>& holds, QStringList& news);
    void takeAgain(const MixChannel& channel, Waiting was, QStringList& news);
    // The run ends without the user: as disengage, with `why` in the status line.
    void endRun(const QString& why);
    QString deviceName(const QString& uid) const;
    void rememberIdentity(const MixChannel& channel);
    void publishPresence();

    std::vector<MixChannel> m_channels;
    std::vector<Destination> m_destinations;
    MixStatusLine m_status;
    // The stored presets as last listed, and the store that saves and loads them.
    MixPresetList m_presets;
    std::map<QString, float> m_gainsBeforeMute;

    // Made in this order: each part is handed the values, the engine and the parts above it.
    std::unique_ptr<RoutingEngine> m_routing;
    MixSourceSessions m_sessions;
    MixOutputs m_outputs;
    MixInserts m_inserts;
    MixRun m_run;
    oslog::Logger m_logger;
    qint64 m_sendCounter = 0;

    const DeviceInventory* m_deviceWorld = nullptr;
    const ProcessInventory* m_processWorld = nullptr;
    // What each source follows when its object goes: an application's bundle id, a device's UID.
    std::map<QString, QString> m_sourceIdentity;
    // Per application source: the other programs of its application listed beside the one it
    // follows, as last seen while that one was there. When it goes they are other copies the user
    // left out of the mix, not it started again, so never taken for it.
    std::map<QString, QSet<std::uint32_t>> m_bystanders;
    // Every device name seen, by UID: a device that went is still named in the status line.
    std::map<QString, QString> m_deviceNames;
    // While engaged: sources let go of by the world, to be taken again when they may.
    std::map<QString, Waiting> m_waiting;
    // What views were last told: sources not running, destinations going nowhere.
    QSet<QString> m_absentSources;
    QSet<QString> m_nowhereDestinations;
    // Made last, so the parts go before what they read.
    std::unique_ptr<MasterChainModels> m_models;
};

} // namespace olbrix
