#pragma once

#include <utility>

namespace olbrix {

// Stores `value` in `field`; true when that changed it, so that an observable value signals only
// real changes.
template <typename T, typename U> bool assignIfChanged(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace olbrix
