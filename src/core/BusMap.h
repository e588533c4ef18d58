#pragma once

#include "core/BusAddress.h"

#include <cstdint>
#include <optional>

namespace olbrix::BusMap {

inline constexpr int banks = 5;
inline constexpr int channelsPerBank = 16;
inline constexpr int totalChannels = 80;
inline constexpr MasterBank observerBank = MasterBank::clock;
inline constexpr std::int64_t observerChannel = 16;
inline constexpr BusAddress observer { observerBank, observerChannel };

// None unless `global` is 1 to 80.
std::optional<BusAddress> address(std::int64_t global);
// None unless the channel is 1 to 16.
std::optional<std::int64_t> global(MasterBank bank, std::int64_t channel);

} // namespace olbrix::BusMap
