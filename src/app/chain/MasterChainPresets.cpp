// Main's chain saved as a preset with every effect's full state, and recalled all or nothing.
#include "app/chain/InsertStatusText.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/plugins/PluginWindowManager.h"

#include <QPointer>
#include <algorithm>

namespace olbrix {

// One recall in flight: the preset and what has been built of it so far. The units live here
// until the whole chain stands, and go with it when the recall fails.
struct MasterChainController::Recall {
    QString name;
    ChainPreset preset;
    std::size_t next = 0;
    InsertChain chain;
    std::map<QUuid, MasterChainEngine::Unit> units;
    // The plug-ins loaded bypassed because they were running when a run ended.
    QStringList heldBack;
};

namespace {
// A preset does not record the unit's version, so every effect is asked for in process.
AudioUnitDescriptor recallDescriptor(const ChainPreset::SlotState& saved)
{
    return AudioUnitDescriptor { saved.componentID, saved.name, saved.manufacturer, QStringLiteral("Effect"),
        false, true, true, QString(), saved.componentFormat };
}
} // namespace

void MasterChainController::savePreset(const QString& name)
{
    ChainPreset preset { ChainPreset::currentSchema, name, {} };
    if (const auto index = destinationIndex(mainID)) {
        for (const InsertSlot& slot : m_destinations[*index].chain.slotList()) {
            const auto unit = m_inserts.loadedUnit(slot.id, mainID);
            preset.slotList.push_back(
                ChainPreset::SlotState { slot.componentID, slot.name, slot.manufacturer, slot.isBypassed,
                    unit ? AudioUnitHost::fullStateBase64(*unit) : std::nullopt, slot.componentFormat });
        }
    }
    try {
        m_presets.store().save(preset, m_presets.fileFor(name));
    } catch (const std::exception& error) {
        m_status.say(InsertStatusText::saveFailed(ChainPresetStore::describe(error)));
        refreshPresetList();
        return;
    }
    // Listed at once; the folder's own listing follows.
    if (m_presets.insertName(name))
        emit presetNamesChanged();
    m_status.say(InsertStatusText::saved(name));
    refreshPresetList();
}

void MasterChainController::refreshPresetList()
{
    m_presets.list([self = QPointer<MasterChainController>(this)](
                       quint64 generation, ChainPresetStore::Listing listing) {
        if (self && self->m_presets.isLatest(generation))
            self->applyPresetListing(std::move(listing));
    });
}

void MasterChainController::applyPresetListing(ChainPresetStore::Listing listing)
{
    const MixPresetList::Applied applied = m_presets.apply(std::move(listing));
    if (applied.namesChanged)
        emit presetNamesChanged();
    // Said once per file: the recall menu lists presets only, so the log tells why one is missing.
    for (const auto& file : applied.freshlyUnreadable)
        m_logger.error(
            QStringLiteral("preset file “%1” unreadable: %2").arg(file.fileName, file.reason).toStdString());
    if (applied.unreadableChanged)
        emit unreadablePresetsChanged();
}

void MasterChainController::loadPreset(const QString& name)
{
    if (m_inserts.isBusy())
        return;
    m_inserts.setBusy(true);
    m_status.say(InsertStatusText::recalling(name));
    PluginWindowManager::shared().closeAll();

    auto recall = std::make_shared<Recall>();
    recall->name = name;
    try {
        recall->preset = m_presets.store().load(name, m_presets.fileFor(name));
    } catch (const std::exception& error) {
        // The folder changed since it was listed, perhaps: list it again.
        refreshPresetList();
        // Reported from the main queue, as every other outcome of the recall is.
        dispatch::Queue::main().async(
            [self = QPointer<MasterChainController>(this),
                text = InsertStatusText::recallFailed(ChainPresetStore::describe(error))] {
                if (!self)
                    return;
                self->m_status.say(text);
                self->m_inserts.setBusy(false);
            });
        return;
    }
    dispatch::Queue::main().async([self = QPointer<MasterChainController>(this), recall] {
        if (self)
            self->recallNext(recall);
    });
}

// Strictly one instantiation after the other, so the recalled order is the saved order.
void MasterChainController::recallNext(const std::shared_ptr<Recall>& recall)
{
    if (recall->next == recall->preset.slotList.size()) {
        finishRecall(recall);
        return;
    }
    const ChainPreset::SlotState saved = recall->preset.slotList[recall->next];
    m_inserts.setLoading(saved.componentFormat, saved.componentID, saved.name);
    m_inserts.noteRunningPlugins();
    AudioUnitHost::instantiate(recallDescriptor(saved), kPluginLoadTimeoutSeconds,
        [self = QPointer<MasterChainController>(this), recall, saved](AudioUnitHost::Result result) {
            if (!self)
                return;
            const auto* unit = std::get_if<AudioUnitHost::Unit>(&result);
            if (!unit || !*unit) {
                const auto* error = std::get_if<AudioUnitHost::HostError>(&result);
                self->failRecall(*recall, error ? failureDescription(*error) : QString());
                return;
            }
            try {
                AudioUnitHost::applyFullState(saved.fullStateBase64, **unit, saved.name);
            } catch (const AudioUnitHost::HostError& error) {
                // A setting that cannot come back fails the recall: the chain that plays stays.
                self->failRecall(*recall, failureDescription(error));
                return;
            }
            // A plug-in that was running when a run ended is not run again unasked; the preset
            // itself stays as it was saved.
            const bool suspect = self->m_inserts.isSuspect(saved.componentFormat, saved.componentID);
            if (suspect && !saved.isBypassed)
                recall->heldBack << saved.name;
            const bool bypassed = saved.isBypassed || suspect;
            (*unit)->setShouldBypassEffect(bypassed);
            const InsertSlot slot { QUuid::createUuid(), saved.componentID, saved.name, saved.manufacturer,
                bypassed, saved.componentFormat };
            recall->chain.append(slot);
            recall->units[slot.id] = engine::EffectNode::make(*unit);
            ++recall->next;
            self->recallNext(recall);
        });
}

void MasterChainController::failRecall(Recall& recall, const QString& why)
{
    // The chain that plays stays; the units built so far go.
    m_status.say(InsertStatusText::recallFailed(why));
    recall.units.clear();
    m_inserts.clearLoading();
    m_inserts.noteRunningPlugins();
    m_inserts.setBusy(false);
}

void MasterChainController::finishRecall(const std::shared_ptr<Recall>& recall)
{
    m_inserts.clearLoading();
    m_inserts.replaceChain(mainID, recall->chain, std::move(recall->units));
    m_inserts.noteRunningPlugins();
    QString text = InsertStatusText::recalled(recall->name, qsizetype(recall->chain.slotList().size()));
    if (!recall->heldBack.isEmpty()) {
        const QString why = InsertStatusText::loadedBypassed(recall->heldBack);
        m_logger.error(QStringLiteral("recall '%1': %2").arg(recall->name, why).toStdString());
        text += u' ' + why;
    }
    m_status.say(text);
    m_inserts.setBusy(false);
}

} // namespace olbrix
