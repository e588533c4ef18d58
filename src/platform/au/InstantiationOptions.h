#pragma once

#include <cstdint>

namespace au {

// How a unit is loaded. Without options it loads into the host's process.
enum InstantiationOptions : std::uint32_t {
    kInstantiationNoOptions = 0,
    // A version-3 unit runs apart from the host: here, on a host thread of its own. A version-2
    // unit ignores the option and loads in process.
    kInstantiationLoadOutOfProcess = 1,
};

} // namespace au
