#pragma once

#include "platform/hal/PropertyData.h"
#include "platform/hal/pipewire/HalObjects.h"

namespace hal::pipewire {

/// The value of one property of the objects built from the graph, answered as every server answers
/// (PropertyAnswers). '!obj' for an object that is not (or no longer) there.
OSStatus describe(const HalObjects& objects, ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data);

/// The default output and input devices can be chosen (alerts follow the output), and a tap's
/// description; nothing else can.
bool isSettable(const HalObjects& objects, ObjectID object, const PropertyAddress& address);

} // namespace hal::pipewire
