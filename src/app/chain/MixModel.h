#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "audio/ChainPresetStore.h"
#include "core/AudioUnitDescriptor.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <optional>
#include <vector>

namespace olbrix {

// The live mix as the views see it: plain values to read (sources with their gains and routes,
// destinations with their outputs and inserts, presence, peaks and figures), the operations the
// views call to change it, and change signals that name what changed. The mix controller is the
// one implementation; a view needs nothing else of it. Main thread only.
class MixModel : public QObject {
    Q_OBJECT

public:
    using Destination = MixDestination;

    static inline const QString mainID = QStringLiteral("main");

    // Mute keeps the gain a source had; unmute gives it back and says whether it stays kept.
    enum class KeptGain { keep, forget };

    // Sources, routes and gains.
    virtual const std::vector<MixChannel>& channels() const = 0;
    // Whether the source is in the mix (one that followed its application to this process counts).
    virtual bool hasSource(const SourceKind& kind) const = 0;
    virtual bool isRouted(const QString& sourceID, const QString& destinationID) const = 0;
    virtual std::optional<float> gainBeforeMute(const QString& sourceID) const = 0;
    // Each open source's latest linear peak, while engaged.
    virtual const std::map<QString, float>& sourcePeaks() const = 0;

    // Destinations.
    virtual const std::vector<Destination>& destinations() const = 0;
    virtual std::optional<Destination> destination(const QString& id) const = 0;
    virtual std::vector<Destination> sends() const = 0;
    virtual QString outputSummary(const QString& destinationID) const = 0;
    // The destination's chosen outputs that are present now.
    virtual QStringList presentOutputs(const QString& destinationID) const = 0;
    virtual bool isDriftEnabled(const QString& uid, const QString& destinationID) const = 0;

    // Presence and health: false while the source's program is not running or its input device
    // is unplugged; no chosen output of the destination present now; every fed destination goes
    // nowhere.
    virtual bool isRunning(const QString& sourceID) const = 0;
    virtual bool goesNowhere(const QString& destinationID) const = 0;
    virtual bool playsNowhere() const = 0;

    // The run and its figures.
    virtual bool isEngaged() const = 0;
    virtual const QString& statusLine() const = 0;
    virtual bool isBusy() const = 0;
    virtual quint64 underruns() const = 0;
    // Frames of silence padded into cycles whose edge ring held too little, since engage.
    virtual quint64 shortReadFrames() const = 0;
    // Main's latency as the meter tick last read it.
    virtual double latencyMs() const = 0;
    // A destination's latency now (its edge rings, inserts and output); none before its first
    // engage (it has no engine yet) and for an unknown id.
    virtual std::optional<double> destinationLatencyMs(const QString& destinationID) const = 0;
    // The delay the destination's non-bypassed inserts report; 0 without inserts and for an
    // unknown id.
    virtual double pluginDelayMs(const QString& destinationID) const = 0;

    // What the insert's row or tile says of it besides its name: why its plug-in's output is
    // silenced, or why a recall loaded it bypassed. Empty when nothing is wrong, and for an unknown id.
    virtual QString insertWarning(const QUuid& slotID) const = 0;

    // Presets of Main's chain.
    virtual const QStringList& presetNames() const = 0;
    virtual const std::vector<ChainPresetStore::Unreadable>& unreadablePresets() const = 0;

    // Operations; what a user should know goes to the status line.
    virtual void addChannel(const SourceKind& kind, const QString& name) = 0;
    virtual void removeChannel(const QString& id) = 0;
    virtual void toggleRoute(const QString& sourceID, const QString& destinationID) = 0;
    virtual void setGain(const QString& sourceID, float gain) = 0;
    virtual void mute(const QString& sourceID) = 0;
    virtual void unmute(const QString& sourceID, KeptGain kept = KeptGain::keep) = 0;
    virtual void addSend() = 0;
    virtual void removeSend(const QString& id) = 0;
    virtual void renameSend(const QString& id, const QString& name) = 0;
    virtual void setOutputs(const QStringList& uids, const QString& destinationID) = 0;
    virtual void setPreferredClock(const std::optional<QString>& uid, const QString& destinationID) = 0;
    virtual void setDriftEnabled(bool on, const QString& uid, const QString& destinationID) = 0;
    virtual void setOutputDelayMs(double milliseconds, const QString& uid, const QString& destinationID) = 0;
    virtual void engage() = 0;
    virtual void disengage() = 0;
    virtual void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID) = 0;
    virtual void openEditor(const QUuid& slotID, const QString& destinationID) = 0;
    virtual void removeSlot(const QUuid& slotID, const QString& destinationID) = 0;
    // List-move convention: `to` counts positions before the move.
    virtual void moveSlot(int from, int to, const QString& destinationID) = 0;
    virtual void toggleBypass(const QUuid& slotID, const QString& destinationID) = 0;
    virtual void savePreset(const QString& name) = 0;
    virtual void loadPreset(const QString& name) = 0;

signals:
    // Sources came or went, or a source's name or kind changed.
    void channelsChanged();
    // One source's gain (a fader step, a mute) or routes changed, and nothing else: a view updates
    // what shows that source alone. `channelsChanged` is not emitted for it; a route toggled names
    // its destination too (`destinationChanged`).
    void sourceChanged(const QString& sourceID);
    // Destinations came or went, or one was renamed.
    void destinationsChanged();
    // One destination's inserts, outputs, clock, drift flags, delay pads or the sources feeding it
    // changed, and nothing else: a view updates what shows that destination, and what reads where
    // the mix plays. `destinationsChanged` is not emitted for it.
    void destinationChanged(const QString& destinationID);
    void isEngagedChanged(bool engaged);
    void statusLineChanged(const QString& statusLine);
    void latencyMsChanged(double latencyMs);
    void underrunsChanged(quint64 underruns);
    void shortReadFramesChanged(quint64 frames);
    void isBusyChanged(bool busy);
    void presetNamesChanged();
    void unreadablePresetsChanged();
    void sourcePeaksChanged();
    // What `isRunning` or `goesNowhere` answers changed for some source or destination.
    void presenceChanged();

protected:
    using QObject::QObject;
};

} // namespace olbrix
