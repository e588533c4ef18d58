/*
 * Turns the present answers of the sources, outputs and run models into the words and states a
 * view shows, keeping nothing between calls.
 */
#include "app/view/PresenceText.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/chain/MixStatusText.h"

namespace olbrix::PresenceText {

QString absence(const MixSourcesModel& sources, const MixChannel& channel)
{
    return sources.isRunning(channel.id) ? QString() : MixStatusText::absent(channel.kind);
}

bool hasLostOutputs(const MixOutputsModel& outputs, const QString& destinationID)
{
    const auto destination = outputs.destination(destinationID);
    // The empty check tells outputs that were chosen and are gone from none chosen at all; an id
    // without a destination gives false.
    return destination && !destination->outputUIDs.isEmpty() && outputs.goesNowhere(destinationID);
}

EngageState engageState(const MixRunModel& run, const MixOutputsModel& outputs)
{
    if (!run.isEngaged())
        return EngageState::idle;
    return outputs.playsNowhere() ? EngageState::nowhere : EngageState::heard;
}

QString engageLabel(const MixRunModel& run, const MixOutputsModel& outputs)
{
    switch (engageState(run, outputs)) {
    case EngageState::idle:
        return QStringLiteral("Engage");
    case EngageState::heard:
        return QStringLiteral("Engaged");
    case EngageState::nowhere:
        return longestEngageLabel;
    }
    // Reached only by a value outside the enumerators; without a default case, a compiler can warn
    // when a new state lacks a label.
    return {};
}

} // namespace olbrix::PresenceText
