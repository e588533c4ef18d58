#pragma once

#include "platform/hal/PropertyAddress.h"
#include "platform/hal/Status.h"

#include <cstdint>
#include <optional>

namespace hal {

/// The calls of the surface, for fault injection.
enum class Call {
    hasProperty,
    isPropertySettable,
    getPropertyDataSize,
    getPropertyData,
    setPropertyData,
    addPropertyListener,
    removePropertyListener,
    createProcessTap,
    destroyProcessTap,
    createAggregateDevice,
    destroyAggregateDevice,
    createIOProcID,
    destroyIOProcID,
    deviceStart,
    deviceStop,
};

/// A fault the emulated server injects into matching calls. Unset fields match anything.
struct FaultRule {
    enum class Effect {
        fail, ///< answer `status` and do nothing
        succeedWithNull, ///< a string or object read succeeds but hands out a null reference
        truncate, ///< a read succeeds but returns at most `bytes` bytes
    };
    std::optional<Call> call;
    std::optional<ObjectID> object;
    std::optional<PropertySelector> selector;
    std::optional<PropertyScope> scope;
    Effect effect = Effect::fail;
    OSStatus status = kUnspecifiedError;
    std::uint32_t bytes = 0;
    /// How many matching calls it affects; negative for every one.
    int count = -1;
};

using FaultID = std::uint64_t;

} // namespace hal
