#pragma once

#include "app/plugins/PluginWindowManager.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/ComponentDescription.h"
#include "platform/dispatch/MainPump.h"
#include "support/MixFixture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace olbrix::test {

// The mix fixture with what insert tests need: descriptors of the installed effects, a load that
// waits (bounded) for its outcome, and the parameters of a loaded slot. The editor registry is
// emptied before the recording presenter goes (the presets a test saved go with its own data
// folder). Main thread.
class InsertFixture : public MixFixture {
protected:
    ~InsertFixture() override { PluginWindowManager::shared().closeAll(); }

    // The catalogue's descriptor of the installed effect with this subtype.
    static AudioUnitDescriptor installed(au::FourCharCode subtype)
    {
        static const auto effects = AudioUnitCatalog::installedEffects();
        const QString code = QStringLiteral(":%1:").arg(subtype, 8, 16, QLatin1Char('0'));
        const auto it = std::find_if(effects.begin(), effects.end(),
            [&](const AudioUnitDescriptor& d) { return d.id.contains(code); });
        if (it == effects.end())
            throw std::runtime_error("effect not installed");
        return *it;
    }

    static AudioUnitDescriptor descriptorOf(const au::ComponentDescription& d, const QString& name)
    {
        return AudioUnitDescriptor { AudioUnitDescriptor::componentID(d.type, d.subtype, d.manufacturer),
            name, QStringLiteral("Test Maker"), QStringLiteral("Effect"), false, true, false,
            QStringLiteral("1.0") };
    }

    // Waits for the load or recall in flight to end.
    bool settle()
    {
        return dispatch::pumpMainUntil([this] { return !chain->isBusy(); });
    }

    // Loads and waits; the id of the destination's last slot afterwards (none when it has none).
    QUuid load(
        const AudioUnitDescriptor& descriptor, const QString& destinationID = MasterChainController::mainID)
    {
        chain->addPlugin(descriptor, destinationID);
        EXPECT_TRUE(settle());
        const auto destination = chain->destination(destinationID);
        if (!destination || destination->chain.isEmpty())
            return {};
        return destination->chain.slotList().back().id;
    }

    std::vector<QUuid> slotIDs(const QString& destinationID = MasterChainController::mainID) const
    {
        std::vector<QUuid> ids;
        if (const auto destination = chain->destination(destinationID))
            for (const auto& slot : destination->chain.slotList())
                ids.push_back(slot.id);
        return ids;
    }

    // Sets a parameter of a loaded slot; fails the test when the slot has no unit.
    void setParameter(const QUuid& slotID, au::ParameterAddress address, float value,
        const QString& destinationID = MasterChainController::mainID)
    {
        const auto unit = chain->loadedUnit(slotID, destinationID);
        ASSERT_TRUE(unit);
        auto* parameter = unit->parameterTree().parameter(address);
        ASSERT_TRUE(parameter);
        parameter->setValue(value);
    }

    static double decibels(double ratio) { return 20.0 * std::log10(ratio); }
};

} // namespace olbrix::test
