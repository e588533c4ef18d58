#include "app/view/PresenceText.h"

#include "app/chain/MixModel.h"
#include "app/chain/MixStatusText.h"

namespace olbrix::PresenceText {

QString absence(const MixModel& chain, const MixChannel& channel)
{
    return chain.isRunning(channel.id) ? QString() : MixStatusText::absent(channel.kind);
}

bool hasLostOutputs(const MixModel& chain, const QString& destinationID)
{
    const auto destination = chain.destination(destinationID);
    return destination && !destination->outputUIDs.isEmpty() && chain.goesNowhere(destinationID);
}

EngageState engageState(const MixModel& chain)
{
    if (!chain.isEngaged())
        return EngageState::idle;
    return chain.playsNowhere() ? EngageState::nowhere : EngageState::heard;
}

QString engageLabel(const MixModel& chain)
{
    switch (engageState(chain)) {
    case EngageState::idle:
        return QStringLiteral("Engage");
    case EngageState::heard:
        return QStringLiteral("Engaged");
    case EngageState::nowhere:
        return longestEngageLabel;
    }
    return {};
}

} // namespace olbrix::PresenceText
