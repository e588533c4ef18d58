#pragma once

#include "core/SourceKind.h"

#include <cstdint>
#include <variant>

namespace olbrix {

// What the main window's sidebar has selected: a source, or an output device. Every style view
// reads it from its view model.
struct ChannelSelection {
    struct Output {
        std::uint32_t deviceID = 0;
        friend bool operator==(const Output&, const Output&) = default;
    };

    std::variant<SourceKind, Output> value = SourceKind {};

    // The selected source; none for an output device.
    const SourceKind* source() const { return std::get_if<SourceKind>(&value); }
    // The selected source of kind T (SystemMixSource, AppSource or InputDeviceSource), if it is one.
    template <class T> const T* sourceAs() const
    {
        const SourceKind* kind = source();
        return kind ? std::get_if<T>(kind) : nullptr;
    }
    const Output* output() const { return std::get_if<Output>(&value); }

    friend bool operator==(const ChannelSelection&, const ChannelSelection&) = default;
};

} // namespace olbrix
