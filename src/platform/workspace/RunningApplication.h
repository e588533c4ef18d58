#pragma once

#include <QString>

namespace workspace {

// One running application as the workspace lists it.
struct RunningApplication {
    qint64 processIdentifier = 0;
    QString bundleIdentifier; // may be empty: not every process has one
    QString localizedName;
    QString icon; // the icon's resource name or file path; empty when it has none

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace workspace
