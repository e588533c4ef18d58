/*
 * Translates a bus event into the action it stands for, or none. Only the studio bank is heard;
 * gain works on any channel, everything else on channel 1 alone.
 */
#include "core/StudioBinding.h"

namespace olbrix::StudioBinding {

namespace {

std::optional<StudioVerb> controlChangeVerb(const BusEvent& event)
{
    // Tested before the channel, since the channel says whose gain to set: value 127 gives 2.0 and
    // 0 gives silence.
    if (event.number == gainCC) {
        // Single precision on purpose: 64 gives 128/127, so unity gain is not reachable.
        const float gain = static_cast<float>(event.value) / 127.0f * 2.0f;
        return StudioVerb::setGain(static_cast<int>(event.address.channel), gain);
    }
    // The slot is the controller's distance from the base, so the base itself is slot 0; values
    // from 64 up mean bypassed.
    if (event.address.channel == 1 && event.number >= bypassCCBase
        && event.number < bypassCCBase + bypassSlots)
        return StudioVerb::bypassSlot(event.number - bypassCCBase, event.value >= 64);
    return std::nullopt;
}

} // namespace

std::optional<StudioVerb> verb(const BusEvent& event)
{
    if (event.address.bank != MasterBank::studio)
        return std::nullopt;
    if (event.kind == BusEvent::Kind::cc)
        return controlChangeVerb(event);
    if (event.address.channel != 1)
        return std::nullopt;
    if (event.kind == BusEvent::Kind::program)
        return StudioVerb::recallPreset(event.number);
    // Any kind other than cc and program gets this far and is matched by its number.
    if (event.number == engageNote)
        return StudioVerb::toggleEngage();
    if (event.number == recordNote)
        return StudioVerb::toggleRecord();
    return std::nullopt;
}

} // namespace olbrix::StudioBinding
