#pragma once

#include <cstdint>
#include <variant>

namespace olbrix {

// What a source of audio is: the whole system mix, one application or one input device. The mix,
// the capture, the sidebar's selection and every view name a source with it.
struct SystemMixSource {
    friend bool operator==(const SystemMixSource&, const SystemMixSource&) = default;
};
// An application, by its audio process object id (not its pid).
struct AppSource {
    std::uint32_t processObjectID = 0;
    friend bool operator==(const AppSource&, const AppSource&) = default;
};
struct InputDeviceSource {
    std::uint32_t deviceID = 0;
    friend bool operator==(const InputDeviceSource&, const InputDeviceSource&) = default;
};

using SourceKind = std::variant<SystemMixSource, AppSource, InputDeviceSource>;

} // namespace olbrix
