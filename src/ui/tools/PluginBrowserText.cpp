/*
 * Builds the browser's footer line, where a running scan hides both counts, whatever they are.
 */
#include "ui/tools/PluginBrowserText.h"

namespace olbrix::PluginBrowserText {

QString footer(bool isLoading, qsizetype shown, qsizetype total)
{
    if (isLoading)
        return QStringLiteral("Scanning…");
    return QStringLiteral("%1 of %2 plugins").arg(shown).arg(total);
}

} // namespace olbrix::PluginBrowserText
