#pragma once

#include "platform/plist/PropertyValue.h"

#include <string>
#include <vector>

namespace hal {

using plist::PropertyArray;
using plist::PropertyValue;
/// What aggregate descriptions are made of.
using Dictionary = plist::PropertyDictionary;

/// Keys of an aggregate-device description.
namespace aggregate_key {
inline constexpr const char* name = "name";
inline constexpr const char* uid = "uid";
inline constexpr const char* isPrivate = "private";
inline constexpr const char* isStacked = "stacked";
inline constexpr const char* mainSubDevice = "master";
inline constexpr const char* subDevices = "subdevices";
inline constexpr const char* taps = "taps";
inline constexpr const char* tapAutoStart = "tapautostart";
inline constexpr const char* driftCompensation = "drift";
} // namespace aggregate_key

/// A description's text under `key` (empty when there is none or it is not text).
std::string textOf(const Dictionary& d, const char* key);
/// A description's flag under `key` (false when there is none).
bool flagOf(const Dictionary& d, const char* key);
/// The dictionaries listed under `key`; entries of another type are passed over.
std::vector<Dictionary> entriesOf(const Dictionary& d, const char* key);

} // namespace hal
