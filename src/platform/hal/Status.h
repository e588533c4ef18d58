#pragma once

#include "platform/hal/FourCC.h"

#include <cstdint>

namespace hal {

/// Every call answers a signed 32-bit status; 0 is success, the others are the server's own codes.
using OSStatus = std::int32_t;

inline constexpr OSStatus kNoError = 0;
inline constexpr OSStatus kNotRunningError = OSStatus(fourCC("stop"));
inline constexpr OSStatus kUnspecifiedError = OSStatus(fourCC("what"));
inline constexpr OSStatus kUnknownPropertyError = OSStatus(fourCC("who?"));
inline constexpr OSStatus kBadPropertySizeError = OSStatus(fourCC("!siz"));
inline constexpr OSStatus kIllegalOperationError = OSStatus(fourCC("nope"));
inline constexpr OSStatus kBadObjectError = OSStatus(fourCC("!obj"));
inline constexpr OSStatus kBadDeviceError = OSStatus(fourCC("!dev"));
inline constexpr OSStatus kBadStreamError = OSStatus(fourCC("!str"));
inline constexpr OSStatus kUnsupportedOperationError = OSStatus(fourCC("unop"));
inline constexpr OSStatus kUnsupportedFormatError = OSStatus(fourCC("!dat"));
inline constexpr OSStatus kPermissionsError = OSStatus(fourCC("!hog"));
/// What tap creation answers when the user has denied capture permission.
inline constexpr OSStatus kCapturePermissionDeniedError = kIllegalOperationError;

} // namespace hal
