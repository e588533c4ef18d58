#include "ui/strips/TivaneStripsOutputToggle.h"

#include "app/chain/MixModel.h"
#include "app/chain/MixOutputsModel.h"
#include "core/OutputSelection.h"

namespace olbrix {

void toggleOutput(MixModel& chain, const QString& destinationID, const QString& uid, bool wasOn)
{
    const auto destination = chain.outputs().destination(destinationID);
    const QStringList current = destination ? destination->outputUIDs : QStringList {};
    chain.outputs().setOutputs(toggledOutputs(current, uid, !wasOn), destinationID);
}

} // namespace olbrix
