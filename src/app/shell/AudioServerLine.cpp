/*
 * Adds the suffix only when a non-empty description meets a server that is not answering.
 */
#include "app/shell/AudioServerLine.h"

namespace olbrix {

QString audioServerLine(const QString& description, bool answering)
{
    if (description.isEmpty() || answering)
        return description;
    return description + QStringLiteral(" \u2014 not answering");
}

} // namespace olbrix
