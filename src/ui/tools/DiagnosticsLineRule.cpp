/*
 * Decides the tone, title and clipboard text of diagnostics lines, without touching a widget.
 */
#include "ui/tools/DiagnosticsLineRule.h"

namespace olbrix {

DiagnosticsLineTone diagnosticsLineTone(const QString& line)
{
    // Tested first, so "failures cleared, status 0" stays secondary despite its "fail".
    if (line.contains(QLatin1String("status 0")))
        return DiagnosticsLineTone::secondary;
    if (line.toLower().contains(QLatin1String("fail")))
        return DiagnosticsLineTone::orange;
    // Matched in capitals only, unlike the lower-cased test above.
    if (line.contains(QLatin1String("NO STREAM")))
        return DiagnosticsLineTone::orange;
    return DiagnosticsLineTone::secondary;
}

QString diagnosticsTitle(qsizetype lineCount)
{
    return QStringLiteral("Diagnostics (%1 lines)").arg(lineCount);
}

QString diagnosticsClipboardText(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace olbrix
