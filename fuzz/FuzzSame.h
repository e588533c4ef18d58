#pragma once

#include "platform/au/PropertyValue.h"

#include <algorithm>
#include <cmath>

// Equal as property-list values are (0 equal to -0), with NaN equal to NaN: what a round trip
// through the writer must keep.
inline bool sameValue(const au::PropertyValue& a, const au::PropertyValue& b)
{
    if (a.storage().index() != b.storage().index())
        return false;
    if (const auto* x = a.as<double>()) {
        const double y = *b.as<double>();
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    if (const auto* x = a.as<au::PropertyArray>()) {
        const auto& y = *b.as<au::PropertyArray>();
        return x->size() == y.size() && std::equal(x->begin(), x->end(), y.begin(), sameValue);
    }
    if (const auto* x = a.as<au::PropertyDictionary>()) {
        const auto& y = *b.as<au::PropertyDictionary>();
        return x->size() == y.size()
            && std::equal(x->begin(), x->end(), y.begin(),
                [](const auto& p, const auto& q) { return p.first == q.first && sameValue(p.second, q.second); });
    }
    return a == b;
}
