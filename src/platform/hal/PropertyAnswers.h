#pragma once

#include "platform/hal/ObjectModel.h"
#include "platform/hal/PropertyData.h"

#include <optional>

namespace hal {

/// The value of one property of `object` (none: there is no such object, '!obj'). Only the main
/// element is answered. A lookup's qualifier may be left out to ask for the size.
OSStatus describe(const std::optional<model::Object>& object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data);

/// The default devices can be chosen, and a tap's description; nothing else can.
bool isSettable(const model::Object& object, const PropertyAddress& address);

} // namespace hal
