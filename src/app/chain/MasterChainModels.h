#pragma once

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixPresetsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"

namespace olbrix {

class MasterChainController;

// Each part of the mix the views read, over the one controller: calls go to the controller, and
// the controller's change signals are passed on as the part's own. Owned by the controller, made
// once it is built. Main thread only.
class MasterChainSourcesModel final : public MixSourcesModel {
    Q_OBJECT

public:
    explicit MasterChainSourcesModel(MasterChainController& chain);

    const std::vector<MixChannel>& channels() const override;
    bool hasSource(const SourceKind& kind) const override;
    bool isRouted(const QString& sourceID, const QString& destinationID) const override;
    std::optional<float> gainBeforeMute(const QString& sourceID) const override;
    bool isRunning(const QString& sourceID) const override;
    void addChannel(const SourceKind& kind, const QString& name) override;
    void removeChannel(const QString& id) override;
    void toggleRoute(const QString& sourceID, const QString& destinationID) override;
    void setGain(const QString& sourceID, float gain) override;
    void mute(const QString& sourceID) override;
    void unmute(const QString& sourceID, KeptGain kept = KeptGain::keep) override;

private:
    MasterChainController& m_chain;
};

class MasterChainOutputsModel final : public MixOutputsModel {
    Q_OBJECT

public:
    explicit MasterChainOutputsModel(MasterChainController& chain);

    const std::vector<Destination>& destinations() const override;
    std::optional<Destination> destination(const QString& id) const override;
    std::vector<Destination> sends() const override;
    QString outputSummary(const QString& destinationID) const override;
    QStringList presentOutputs(const QString& destinationID) const override;
    bool isDriftEnabled(const QString& uid, const QString& destinationID) const override;
    bool goesNowhere(const QString& destinationID) const override;
    bool playsNowhere() const override;
    void addSend() override;
    void removeSend(const QString& id) override;
    void renameSend(const QString& id, const QString& name) override;
    void setOutputs(const QStringList& uids, const QString& destinationID) override;
    void setPreferredClock(const std::optional<QString>& uid, const QString& destinationID) override;
    void setDriftEnabled(bool on, const QString& uid, const QString& destinationID) override;
    void setOutputDelayMs(double milliseconds, const QString& uid, const QString& destinationID) override;

private:
    MasterChainController& m_chain;
};

class MasterChainInsertsModel final : public MixInsertsModel {
    Q_OBJECT

public:
    explicit MasterChainInsertsModel(MasterChainController& chain);

    bool isBusy() const override;
    QString insertWarning(const QUuid& slotID) const override;
    void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID) override;
    void openEditor(const QUuid& slotID, const QString& destinationID) override;
    void removeSlot(const QUuid& slotID, const QString& destinationID) override;
    void moveSlot(int from, int to, const QString& destinationID) override;
    void toggleBypass(const QUuid& slotID, const QString& destinationID) override;

private:
    MasterChainController& m_chain;
};

class MasterChainRunModel final : public MixRunModel {
    Q_OBJECT

public:
    explicit MasterChainRunModel(MasterChainController& chain);

    bool isEngaged() const override;
    const QString& statusLine() const override;
    void engage() override;
    void disengage() override;

private:
    MasterChainController& m_chain;
};

class MasterChainFiguresModel final : public MixFiguresModel {
    Q_OBJECT

public:
    explicit MasterChainFiguresModel(MasterChainController& chain);

    const std::map<QString, float>& sourcePeaks() const override;
    quint64 underruns() const override;
    double latencyMs() const override;
    std::optional<double> destinationLatencyMs(const QString& destinationID) const override;
    double pluginDelayMs(const QString& destinationID) const override;

private:
    MasterChainController& m_chain;
};

class MasterChainPresetsModel final : public MixPresetsModel {
    Q_OBJECT

public:
    explicit MasterChainPresetsModel(MasterChainController& chain);

    const QStringList& presetNames() const override;
    const std::vector<ChainPresetStore::Unreadable>& unreadablePresets() const override;
    void savePreset(const QString& name) override;
    void loadPreset(const QString& name) override;

private:
    MasterChainController& m_chain;
};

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

    MasterChainSourcesModel sources;
    MasterChainOutputsModel outputs;
    MasterChainInsertsModel inserts;
    MasterChainRunModel run;
    MasterChainFiguresModel figures;
    MasterChainPresetsModel presets;
};

} // namespace olbrix
