/*
 * Classifies a status line by comparing its beginning with a fixed list of phrases.
 */
#include "ui/tools/CaptureStatusRule.h"

#include <array>

namespace olbrix {

bool captureStatusIsFailure(const QString& statusLine)
{
    // The controller's failure lines, by how they begin.
    static const std::array<QString, 6> kFailures {
        QStringLiteral("Could not start recording"),
        QStringLiteral("Tap failed"),
        QStringLiteral("Input capture failed"),
        QStringLiteral("Stopped with error"),
        QStringLiteral("Write error"),
        QStringLiteral("OLBRIX's own output cannot be a source"),
    };
    // Case-sensitive and anchored at the start: "Write error: disk full" matches, an empty line or
    // a phrase further in does not.
    for (const QString& failure : kFailures) {
        if (statusLine.startsWith(failure))
            return true;
    }
    return false;
}

} // namespace olbrix
