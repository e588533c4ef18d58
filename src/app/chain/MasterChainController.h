#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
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
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

class CapturePermission;

// The one controller of the live mix: sources, destinations, routes, gains, outputs, clock
// master, drift flags and delay pads as plain state, driven into the routing engine. While
// engaged every edit acts on the audio at once. Operations neither throw nor return a status:
// what a user should know goes to `statusLine`. Each observable value signals only real changes.
// Main thread only: construction, every call and destruction.
class MasterChainController final : public QObject {
    Q_OBJECT

public:
    using MixChannel = olbrix::MixChannel;
    using Destination = olbrix::MixDestination;

    static inline const QString mainID = QStringLiteral("main");
    static constexpr int kMeterIntervalMs = 250;

    // `capturePermission` must outlive the controller.
    explicit MasterChainController(CapturePermission& capturePermission, QObject* parent = nullptr);
    ~MasterChainController() override;

    // Observable state.
    const std::vector<MixChannel>& channels() const { return m_channels; }
    const std::vector<Destination>& destinations() const { return m_destinations; }
    bool isEngaged() const { return m_isEngaged; }
    const QString& statusLine() const { return m_statusLine; }
    double latencyMs() const { return m_latencyMs; }
    quint64 underruns() const { return m_underruns; }
    // Frames of silence padded into cycles whose edge ring held too little, since engage.
    quint64 shortReadFrames() const { return m_shortReadFrames; }
    bool isBusy() const { return m_isBusy; }
    // The stored presets' names, as the last listing of the presets folder found them (read off
    // the main thread: at construction and after each save they arrive a moment later).
    const QStringList& presetNames() const { return m_presetNames; }
    // The ".json" files of the presets folder that are no preset this version reads, and why.
    const std::vector<ChainPresetStore::Unreadable>& unreadablePresets() const { return m_unreadablePresets; }
    const std::map<QString, float>& sourcePeaks() const { return m_sourcePeaks; }
    // The audio side; views only read a destination's latency through it.
    RoutingEngine& routing() { return *m_routing; }
    const RoutingEngine& routing() const { return *m_routing; }

    // Destinations.
    std::optional<Destination> destination(const QString& id) const;
    std::vector<Destination> sends() const;
    QString outputSummary(const QString& destinationID) const;
    void addSend();
    void removeSend(const QString& id);
    void renameSend(const QString& id, const QString& name);

    // Sources, routes and gains.
    void addChannel(const SourceKind& kind, const QString& name);
    void removeChannel(const QString& id);
    bool isRouted(const QString& sourceID, const QString& destinationID) const;
    void toggleRoute(const QString& sourceID, const QString& destinationID);
    // NaN changes nothing.
    void setGain(const QString& sourceID, float gain);

    // Mute silences a source and keeps the gain it had: one kept gain per source, whichever view
    // muted it, dropped with the source. Muting a source that is already silent keeps what was
    // kept. Unmute gives the kept gain back, or unity when none was kept; `kept` says whether
    // the kept gain stays for the next unmute.
    enum class KeptGain { keep, forget };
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

    // Inserts and plug-in loading (MasterChainInserts.cpp). Loading is the one asynchronous
    // operation: it returns at once and reports in `statusLine`; one load or recall at a time.
    static constexpr double kPluginLoadTimeoutSeconds = 15;
    void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID);
    void openEditor(const QUuid& slotID, const QString& destinationID);
    void removeSlot(const QUuid& slotID, const QString& destinationID);
    // List-move convention: `to` counts positions before the move.
    void moveSlot(int from, int to, const QString& destinationID);
    void toggleBypass(const QUuid& slotID, const QString& destinationID);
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
    // totals and each open source's peak. Does nothing while disengaged. Public so tests can tick in virtual time.
    void refreshMeters();
    bool isMeterTimerActive() const { return m_uiTimer && m_uiTimer->isActive(); }
    // The open capture of an input-device source, if any (diagnostics and tests).
    const DeviceInputSession* inputSession(const QString& sourceID) const;

signals:
    void channelsChanged();
    void destinationsChanged();
    void isEngagedChanged(bool engaged);
    void statusLineChanged(const QString& statusLine);
    void latencyMsChanged(double latencyMs);
    void underrunsChanged(quint64 underruns);
    void shortReadFramesChanged(quint64 frames);
    void isBusyChanged(bool busy);
    void presetNamesChanged();
    void unreadablePresetsChanged();
    void sourcePeaksChanged();

private:
    std::optional<std::size_t> destinationIndex(const QString& id) const;
    MixChannel* findChannel(const QString& id);
    const MixChannel* findChannel(const QString& id) const;

    // Every report goes through here; it forgets what the last line was about.
    void setStatusLine(const QString& text);
    // A report that names one destination: removing it later does not leave its name behind.
    void reportAbout(const QString& destinationID, const QString& text);
    // The engaged line again, with the destinations as they are now.
    void reportEngaged(qsizetype opened, const QStringList& failures);
    void setEngaged(bool engaged);
    void setLatencyMs(double value);
    void setUnderruns(quint64 value);
    void setShortReadFrames(quint64 value);
    void setSourcePeaks(std::map<QString, float> peaks);

    // Throws the tap's or capture's failure; leaves nothing half-open.
    void openChannel(const MixChannel& channel);
    void closeChannel(const QString& id);

    void pushOutputSettings(const Destination& destination);
    // Restarts an engaged destination with its current outputs; false when its start failed
    // (the failure is then in the status line).
    bool restartDestinationOutputs(const QString& id);

    std::vector<MasterChainEngine::Unit> orderedUnits(const QString& destinationID) const;
    void setBusy(bool busy);
    // Hands the destination's engine, when it has one, its units rebuilt from the model.
    void pushUnits(const QString& destinationID);
    void finishLoad(
        const AudioUnitDescriptor& descriptor, const QString& destinationID, AudioUnitHost::Result result);
    struct Recall;
    void recallNext(const std::shared_ptr<Recall>& recall);
    void finishRecall(const std::shared_ptr<Recall>& recall);
    void applyPresetListing(ChainPresetStore::Listing listing);
    void teardownRouting();
    void startUITimer();
    void refreshSourcePeaks();

    std::vector<MixChannel> m_channels;
    std::vector<Destination> m_destinations;
    bool m_isEngaged = false;
    QString m_statusLine;
    // What the status line speaks of, while it still does: one destination, or the engaged mix's
    // counts (the sources opened then and their failures).
    std::optional<QString> m_statusDestinationID;
    struct EngagedLine {
        qsizetype opened = 0;
        QStringList failures;
    };
    std::optional<EngagedLine> m_engagedLine;
    double m_latencyMs = 0;
    quint64 m_underruns = 0;
    quint64 m_shortReadFrames = 0;
    bool m_isBusy = false;
    QStringList m_presetNames;
    std::vector<ChainPresetStore::Unreadable> m_unreadablePresets;
    // The last listing: which file holds which name, for recalls and saves.
    ChainPresetStore::Listing m_presetListing;
    dispatch::Queue m_presetQueue;
    quint64 m_presetListingGeneration = 0;
    std::map<QString, float> m_sourcePeaks;
    std::map<QString, float> m_gainsBeforeMute;

    std::unique_ptr<RoutingEngine> m_routing;
    // Insert units per destination, by slot id; filled by the insert operations.
    std::map<QString, std::map<QUuid, MasterChainEngine::Unit>> m_loadedUnits;
    std::map<QString, std::unique_ptr<ProcessTapSession>> m_tapSessions;
    std::map<QString, std::unique_ptr<DeviceInputSession>> m_inputSessions;
    QPointer<QTimer> m_uiTimer;
    ChainPresetStore m_store;
    CapturePermission& m_capturePermission;
    oslog::Logger m_logger;
    qint64 m_sendCounter = 0;
};

} // namespace olbrix
