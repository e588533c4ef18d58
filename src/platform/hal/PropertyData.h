#pragma once

#include "platform/hal/AudioBufferList.h"
#include "platform/hal/PropertyAddress.h"
#include "platform/hal/Status.h"
#include "platform/hal/TapDescription.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace hal {

/// A property's value as a server answers it, before it is handed to the caller.
struct PropertyData {
    std::vector<std::uint8_t> bytes;
    /// Arrays may be cut to whole elements; 0 for values that cannot be cut.
    std::uint32_t elementSize = 0;
    /// Handed out as a new `String*` (8 bytes).
    std::optional<std::string> string;
    /// Handed out as a new `TapDescription*` (8 bytes).
    std::optional<TapDescription> tapDescription;

    std::uint32_t size() const { return string || tapDescription ? 8u : std::uint32_t(bytes.size()); }

    template <typename T> void put(const T& value)
    {
        bytes.resize(sizeof(T));
        std::memcpy(bytes.data(), &value, sizeof(T));
    }
    void putIDs(const std::vector<ObjectID>& ids);
    /// A stream configuration: one buffer per entry with that many channels, no sample memory.
    void putBufferList(const std::vector<std::uint32_t>& channelsPerStream);

    /// Writes the value for a room of `*size` bytes at `out` and sets `*size` to the bytes written:
    /// arrays are cut to whole elements (and to `limit` bytes), other values that do not fit answer
    /// kBadPropertySizeError; strings and tap descriptions go out as new references (null ones when
    /// `nullReference`).
    OSStatus copyOut(std::uint32_t* size, void* out,
        std::uint32_t limit = std::numeric_limits<std::uint32_t>::max(), bool nullReference = false) const;
};

} // namespace hal
