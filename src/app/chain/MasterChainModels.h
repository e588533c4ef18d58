/*
 * Adapts the mix controller to the narrow interfaces of the views, one class for each part. No
 * class keeps a value of its own: a getter asks the controller at the time of the call, so a
 * change made through one part is seen at once through the others. MasterChainModels builds the
 * parts together over the same controller. Operations mostly return nothing, so their outcome is
 * read from the getters, the change signals and the status line of the run part.
 */
#pragma once

#include "app/chain/MasterChainController.h"
#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixPresetsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"

namespace olbrix {

// Each part of the mix the views read, over the one controller: calls go to the controller, and
// the controller's change signals are passed on as the part's own. Owned by the controller, made
// once it is built. Main thread only.
class MasterChainSourcesModel final : public MixSourcesModel {
    Q_OBJECT

public:
    explicit MasterChainSourcesModel(MasterChainController& chain);

    const std::vector<MixChannel>& channels() const override { return m_chain.channels(); }
    bool hasSource(const SourceKind& kind) const override { return m_chain.hasSource(kind); }
    // False for an unknown source as well as for a missing route.
    bool isRouted(const QString& sourceID, const QString& destinationID) const override
    {
        return m_chain.isRouted(sourceID, destinationID);
    }
    // Empty until the source has been muted, and again after an unmute with KeptGain::forget.
    std::optional<float> gainBeforeMute(const QString& sourceID) const override
    {
        return m_chain.gainBeforeMute(sourceID);
    }
    // An id that is not in the mix counts as running.
    bool isRunning(const QString& sourceID) const override { return m_chain.isRunning(sourceID); }
    // Does nothing for a source already in the mix. In an engaged mix, a source that is absent or
    // fails to open is taken out again and the status line tells why, so only channels() shows
    // whether it was added.
    void addChannel(const SourceKind& kind, const QString& name) override { m_chain.addChannel(kind, name); }
    void removeChannel(const QString& id) override { m_chain.removeChannel(id); }
    void toggleRoute(const QString& sourceID, const QString& destinationID) override
    {
        m_chain.toggleRoute(sourceID, destinationID);
    }
    // NaN and unknown ids are ignored, and sourceChanged follows only when the value differs from
    // the one held.
    void setGain(const QString& sourceID, float gain) override { m_chain.setGain(sourceID, gain); }
    // A second mute is ignored; otherwise the kept gain would be overwritten with 0.
    void mute(const QString& sourceID) override { m_chain.mute(sourceID); }
    // Sets the gain kept by mute, or 1.0 when none was kept. From 0.5, mute keeps 0.5 and sets 0;
    // unmute sets 0.5 again, and with KeptGain::keep gainBeforeMute still gives 0.5 afterwards.
    // C++ takes a default argument from the static type of the call, so this one has to match the
    // default in MixSourcesModel.
    void unmute(const QString& sourceID, KeptGain kept = KeptGain::keep) override
    {
        m_chain.unmute(sourceID, kept);
    }

private:
    MasterChainController& m_chain;
};

class MasterChainOutputsModel final : public MixOutputsModel {
    Q_OBJECT

public:
    explicit MasterChainOutputsModel(MasterChainController& chain);

    const std::vector<Destination>& destinations() const override { return m_chain.destinations(); }
    std::optional<Destination> destination(const QString& id) const override
    {
        return m_chain.destination(id);
    }
    std::vector<Destination> sends() const override { return m_chain.sends(); }
    QString outputSummary(const QString& destinationID) const override
    {
        return m_chain.outputSummary(destinationID);
    }
    // Without a followed world this is the whole choice, since nothing can be ruled out.
    QStringList presentOutputs(const QString& destinationID) const override
    {
        return m_chain.presentOutputs(destinationID);
    }
    bool isDriftEnabled(const QString& uid, const QString& destinationID) const override
    {
        return m_chain.isDriftEnabled(uid, destinationID);
    }
    // False for an unknown destination, so it cannot serve as a test of whether the id exists.
    bool goesNowhere(const QString& destinationID) const override
    {
        return m_chain.goesNowhere(destinationID);
    }
    bool playsNowhere() const override { return m_chain.playsNowhere(); }
    void addSend() override { m_chain.addSend(); }
    void removeSend(const QString& id) override { m_chain.removeSend(id); }
    void renameSend(const QString& id, const QString& name) override { m_chain.renameSend(id, name); }
    // When the choice is taken up, the destination's outputs are pushed again. In an engaged mix
    // they also restart, and sources may be let go or taken again.
    void setOutputs(const QStringList& uids, const QString& destinationID) override
    {
        m_chain.setOutputs(uids, destinationID);
    }
    void setPreferredClock(const std::optional<QString>& uid, const QString& destinationID) override
    {
        m_chain.setPreferredClock(uid, destinationID);
    }
    void setDriftEnabled(bool on, const QString& uid, const QString& destinationID) override
    {
        m_chain.setDriftEnabled(on, uid, destinationID);
    }
    // Unlike a change of clock or drift, the controller does not restart the destination for a
    // delay.
    void setOutputDelayMs(double milliseconds, const QString& uid, const QString& destinationID) override
    {
        m_chain.setOutputDelayMs(milliseconds, uid, destinationID);
    }

private:
    MasterChainController& m_chain;
};

class MasterChainInsertsModel final : public MixInsertsModel {
    Q_OBJECT

public:
    explicit MasterChainInsertsModel(MasterChainController& chain);

    // True through a whole preset recall, from loadPreset to its success or failure; another
    // loadPreset in that time is ignored.
    bool isBusy() const override { return m_chain.isBusy(); }
    QString insertWarning(const QUuid& slotID) const override { return m_chain.insertWarning(slotID); }
    void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID) override
    {
        m_chain.addPlugin(descriptor, destinationID);
    }
    void openEditor(const QUuid& slotID, const QString& destinationID) override
    {
        m_chain.openEditor(slotID, destinationID);
    }
    void removeSlot(const QUuid& slotID, const QString& destinationID) override
    {
        m_chain.removeSlot(slotID, destinationID);
    }
    void moveSlot(int from, int to, const QString& destinationID) override
    {
        m_chain.moveSlot(from, to, destinationID);
    }
    void toggleBypass(const QUuid& slotID, const QString& destinationID) override
    {
        m_chain.toggleBypass(slotID, destinationID);
    }

private:
    MasterChainController& m_chain;
};

class MasterChainRunModel final : public MixRunModel {
    Q_OBJECT

public:
    explicit MasterChainRunModel(MasterChainController& chain);

    bool isEngaged() const override { return m_chain.isEngaged(); }
    const QString& statusLine() const override { return m_chain.statusLine(); }
    void engage() override { m_chain.engage(); }
    void disengage() override { m_chain.disengage(); }

private:
    MasterChainController& m_chain;
};

class MasterChainFiguresModel final : public MixFiguresModel {
    Q_OBJECT

public:
    explicit MasterChainFiguresModel(MasterChainController& chain);

    const std::map<QString, float>& sourcePeaks() const override { return m_chain.sourcePeaks(); }
    quint64 underruns() const override { return m_chain.underruns(); }
    double latencyMs() const override { return m_chain.latencyMs(); }
    std::optional<double> destinationLatencyMs(const QString& destinationID) const override
    {
        return m_chain.destinationLatencyMs(destinationID);
    }
    double pluginDelayMs(const QString& destinationID) const override
    {
        return m_chain.pluginDelayMs(destinationID);
    }

private:
    MasterChainController& m_chain;
};

class MasterChainPresetsModel final : public MixPresetsModel {
    Q_OBJECT

public:
    explicit MasterChainPresetsModel(MasterChainController& chain);

    const QStringList& presetNames() const override { return m_chain.presetNames(); }
    const std::vector<ChainPresetStore::Unreadable>& unreadablePresets() const override
    {
        return m_chain.unreadablePresets();
    }
    // Saves main's chain only, not those of the sends. A failed write does not throw; it ends in
    // the status line.
    void savePreset(const QString& name) override { m_chain.savePreset(name); }
    // Returns before the recall is done: the plug-ins load one after the other, and the playing
    // chain is replaced only when all of them stand.
    void loadPreset(const QString& name) override { m_chain.loadPreset(name); }

private:
    MasterChainController& m_chain;
};

// The constructors only store the reference and connect signals, and none reads from another part,
// so their order does not matter.
struct MasterChainModels {
    explicit MasterChainModels(MasterChainController& chain)
        : sources(chain)
        , outputs(chain)
        , inserts(chain)
        , run(chain)
        , figures(chain)
        , presets(chain)
    {
    }

    // The controller's accessors return references to these members, so the struct has to stay in
    // place while a view holds one.
    MasterChainSourcesModel sources;
    MasterChainOutputsModel outputs;
    MasterChainInsertsModel inserts;
    MasterChainRunModel run;
    MasterChainFiguresModel figures;
    MasterChainPresetsModel presets;
};

} // namespace olbrix
