/*
 * Converts between a global channel and a bank with its channel, both channel numbers counting
 * from 1.
 */
#include "core/BusMap.h"

namespace olbrix::BusMap {

std::optional<BusAddress> address(std::int64_t global)
{
    if (global < 1 || global > totalChannels)
        return std::nullopt;
    // Subtracting 1 first keeps 16 in bank 0: 16 gives channel 16, 17 gives bank 1, channel 1.
    return BusAddress { *MasterBank::fromRawValue((global - 1) / channelsPerBank),
        (global - 1) % channelsPerBank + 1 };
}

std::optional<std::int64_t> global(MasterBank bank, std::int64_t channel)
{
    if (channel < 1 || channel > channelsPerBank)
        return std::nullopt;
    return std::int64_t { bank.rawValue() } * channelsPerBank + channel;
}

} // namespace olbrix::BusMap
