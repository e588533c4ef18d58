#pragma once

#include "platform/hal/PropertyAddress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hal {

enum class TapMuteBehavior : std::int32_t { unmuted = 0, muted = 1, mutedWhenTapped = 2 };

/// What a process tap captures and how it treats the tapped processes' normal output. Passed by value
/// to `createProcessTap`; read and written live through the tap's 'tdsc' property as a pointer.
struct TapDescription {
    /// The listed processes: the ones tapped, or (when `isExclusive`) the ones left out of the system mix.
    std::vector<ObjectID> processes;
    bool isExclusive = false;
    bool isMixdown = true;
    bool isMono = false;
    bool isPrivate = true;
    std::string name;
    /// Text form of the tap's UUID; aggregates name the tap by it.
    std::string uuid;
    TapMuteBehavior muteBehavior = TapMuteBehavior::unmuted;

    /// A stereo mixdown of the listed processes, with a new random UUID.
    static TapDescription stereoMixdownOfProcesses(std::vector<ObjectID> processes);
    /// The stereo system mix of every process but the listed ones, with a new random UUID.
    static TapDescription stereoGlobalTapButExcludeProcesses(std::vector<ObjectID> processes);

    friend bool operator==(const TapDescription&, const TapDescription&) = default;
};

/// A new random UUID in text form (upper-case, no braces).
std::string newUUIDString();

/// A heap copy for the 'tdsc' read; the reader frees it with `releaseTapDescription`. Counted, so a test
/// can fail on a leak.
TapDescription* copyTapDescription(const TapDescription& description);
void releaseTapDescription(TapDescription* description);
std::int64_t liveTapDescriptionCount();

} // namespace hal
