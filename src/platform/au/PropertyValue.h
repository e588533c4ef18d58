#pragma once

#include "platform/plist/PropertyValue.h"

namespace au {

using plist::PropertyArray;
using plist::PropertyData;
// A unit's full state is one of these: text keys, property-list values.
using plist::PropertyDictionary;
using plist::PropertyValue;

} // namespace au
