/*
 * Typed helpers that let the tests read HAL object properties as plain values, ID lists or
 * strings, without handling sizes and buffers themselves.
 */
#pragma once

#include "platform/hal/Hal.h"

#include <optional>
#include <string>
#include <vector>

namespace olbrix::test {

// A failed read may leave the value untouched, so callers initialise it first and check the
// status. T must match the property's size, since sizeof(T) is what the HAL is told it may fill.
template <typename T>
hal::OSStatus readValue(hal::ObjectID object, hal::PropertySelector selector, T* value,
    hal::PropertyScope scope = hal::kScopeGlobal, const void* qualifier = nullptr,
    std::uint32_t qualifierSize = 0)
{
    std::uint32_t size = sizeof(T);
    return hal::getPropertyData(object, { selector, scope, 0 }, qualifierSize, qualifier, &size, value);
}

inline std::vector<hal::ObjectID> readIDs(
    hal::ObjectID object, hal::PropertySelector selector, hal::PropertyScope scope = hal::kScopeGlobal)
{
    std::uint32_t size = 0;
    if (hal::getPropertyDataSize(object, { selector, scope, 0 }, 0, nullptr, &size) != hal::kNoError)
        return {};
    std::vector<hal::ObjectID> ids(size / sizeof(hal::ObjectID));
    if (ids.empty())
        return ids;
    if (hal::getPropertyData(object, { selector, scope, 0 }, 0, nullptr, &size, ids.data()) != hal::kNoError)
        return {};
    // The list can shrink between the size query and the read, so the vector is cut to the bytes
    // reported last.
    ids.resize(size / sizeof(hal::ObjectID));
    return ids;
}

/// Reads a string property and releases the string object.
inline std::optional<std::string> readString(hal::ObjectID object, hal::PropertySelector selector)
{
    hal::String* text = nullptr;
    if (readValue(object, selector, &text) != hal::kNoError || !text)
        return std::nullopt;
    std::string value = text->value();
    // The text is copied out before this release, because the object may be gone after it.
    text->release();
    return value;
}

} // namespace olbrix::test
