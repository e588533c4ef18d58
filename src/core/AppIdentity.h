#pragma once

namespace olbrix {

// The lower-case form of the application's bundle identifier: queue labels, the log subsystem
// and the output aggregates' UIDs begin with it.
inline constexpr const char* kApplicationPrefix = "org.olbrix.olbrix";

// Only the single-instance rule reads the identifier itself.
inline constexpr const char* kBundleIdentifier = "org.olbrix.OLBRIX";

// The display name the application uses for itself (MIDI client, aggregate and window titles).
inline constexpr const char* kApplicationName = "OLBRIX";

} // namespace olbrix
