#pragma once

#include <QString>

namespace workspace {

// How an application presents itself: regular ones have windows and are worth offering to the
// user; accessory and background-only ones are not.
enum class ActivationPolicy { regular, accessory, prohibited };

// One running application as the workspace lists it.
struct RunningApplication {
    qint64 processIdentifier = 0;
    QString bundleIdentifier; // may be empty: not every process has one
    QString localizedName;
    QString icon; // the icon's resource name or file path; empty when it has none
    ActivationPolicy activationPolicy = ActivationPolicy::regular;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace workspace
