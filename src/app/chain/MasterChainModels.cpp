/*
 * Hands out the parts of the mix and ties their change signals to the controller's. The accessors
 * return references into m_models and dereference it without a check, so it has to be filled
 * before the first call. Each constructor stores the controller and connects signal to signal with
 * no slot between, so on the main thread a view hears the change while the controller is still
 * emitting it. The view then reads the new value through the part, which asks the controller.
 */
#include "app/chain/MasterChainModels.h"

namespace olbrix {

MixSourcesModel& MasterChainController::sources()
{
    return m_models->sources;
}

MixOutputsModel& MasterChainController::outputs()
{
    return m_models->outputs;
}

MixInsertsModel& MasterChainController::inserts()
{
    return m_models->inserts;
}

MixRunModel& MasterChainController::run()
{
    return m_models->run;
}

MixFiguresModel& MasterChainController::figures()
{
    return m_models->figures;
}

MixPresetsModel& MasterChainController::presets()
{
    return m_models->presets;
}

MasterChainSourcesModel::MasterChainSourcesModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::channelsChanged, this, &MixSourcesModel::channelsChanged);
    connect(&chain, &MasterChainController::sourceChanged, this, &MixSourcesModel::sourceChanged);
    // One presenceChanged covers absent sources and destinations without output alike, so the
    // outputs part passes it on too, and both fire when only one side changed.
    connect(&chain, &MasterChainController::presenceChanged, this, &MixSourcesModel::presenceChanged);
}

MasterChainOutputsModel::MasterChainOutputsModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::destinationsChanged, this, &MixOutputsModel::destinationsChanged);
    connect(&chain, &MasterChainController::destinationChanged, this, &MixOutputsModel::destinationChanged);
    connect(&chain, &MasterChainController::presenceChanged, this, &MixOutputsModel::presenceChanged);
}

MasterChainInsertsModel::MasterChainInsertsModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::isBusyChanged, this, &MixInsertsModel::isBusyChanged);
}

MasterChainRunModel::MasterChainRunModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::isEngagedChanged, this, &MixRunModel::isEngagedChanged);
    connect(&chain, &MasterChainController::statusLineChanged, this, &MixRunModel::statusLineChanged);
}

MasterChainFiguresModel::MasterChainFiguresModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::sourcePeaksChanged, this, &MixFiguresModel::sourcePeaksChanged);
    connect(&chain, &MasterChainController::underrunsChanged, this, &MixFiguresModel::underrunsChanged);
    connect(&chain, &MasterChainController::latencyMsChanged, this, &MixFiguresModel::latencyMsChanged);
}

MasterChainPresetsModel::MasterChainPresetsModel(MasterChainController& chain)
    : m_chain(chain)
{
    // One savePreset can fire this twice: at once when the name is new, and again if the folder's
    // listing then differs.
    connect(&chain, &MasterChainController::presetNamesChanged, this, &MixPresetsModel::presetNamesChanged);
    connect(&chain, &MasterChainController::unreadablePresetsChanged, this,
        &MixPresetsModel::unreadablePresetsChanged);
}

} // namespace olbrix
