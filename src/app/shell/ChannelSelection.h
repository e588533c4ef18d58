#pragma once

#include <cstdint>
#include <variant>

namespace olbrix {

// What the main window's sidebar has selected; handed by value to every style view.
struct ChannelSelection {
    struct SystemMix {
        friend bool operator==(const SystemMix&, const SystemMix&) = default;
    };
    // An application, by its audio process object id (not its pid).
    struct App {
        std::uint32_t processObjectID = 0;
        friend bool operator==(const App&, const App&) = default;
    };
    struct Input {
        std::uint32_t deviceID = 0;
        friend bool operator==(const Input&, const Input&) = default;
    };
    struct Output {
        std::uint32_t deviceID = 0;
        friend bool operator==(const Output&, const Output&) = default;
    };

    std::variant<SystemMix, App, Input, Output> value = SystemMix {};

    friend bool operator==(const ChannelSelection&, const ChannelSelection&) = default;
};

} // namespace olbrix
