/*
 * Builds the new output list from the model's current one and the state the toggle was drawn in;
 * an unknown destination counts as having no outputs.
 */
#include "ui/strips/TivaneStripsOutputToggle.h"

#include "app/chain/MixOutputsModel.h"
#include "core/OutputSelection.h"

namespace olbrix {

void toggleOutput(MixOutputsModel& outputs, const QString& destinationID, const QString& uid, bool wasOn)
{
    const auto destination = outputs.destination(destinationID);
    const QStringList current = destination ? destination->outputUIDs : QStringList {};
    outputs.setOutputs(toggledOutputs(current, uid, !wasOn), destinationID);
}

} // namespace olbrix
