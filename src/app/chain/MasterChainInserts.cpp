// Inserts of a destination: MixInserts holds them.
#include "app/chain/MasterChainController.h"

namespace olbrix {

// One MixInserts serves all destinations, so each edit names its destination; preset recall works
// on the same object with mainID.
void MasterChainController::addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID)
{
    m_inserts.addPlugin(descriptor, destinationID);
}

void MasterChainController::openEditor(const QUuid& slotID, const QString& destinationID)
{
    m_inserts.openEditor(slotID, destinationID);
}

void MasterChainController::removeSlot(const QUuid& slotID, const QString& destinationID)
{
    m_inserts.removeSlot(slotID, destinationID);
}

// Takes positions in the destination's chain, not slot ids, so the caller has to count them in the
// order that stands at the call.
void MasterChainController::moveSlot(int from, int to, const QString& destinationID)
{
    m_inserts.moveSlot(from, to, destinationID);
}

void MasterChainController::toggleBypass(const QUuid& slotID, const QString& destinationID)
{
    m_inserts.toggleBypass(slotID, destinationID);
}

QString MasterChainController::insertWarning(const QUuid& slotID) const
{
    return m_inserts.insertWarning(slotID);
}

// A null result leaves nothing to read a state from: savePreset then stores the slot without one.
std::shared_ptr<au::AudioUnit> MasterChainController::loadedUnit(
    const QUuid& slotID, const QString& destinationID) const
{
    return m_inserts.loadedUnit(slotID, destinationID);
}

} // namespace olbrix
