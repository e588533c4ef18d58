#pragma once

#include <QString>
#include <QStringList>

namespace olbrix {

// How a diagnostics line is coloured: failures stand out in orange, the rest is secondary.
enum class DiagnosticsLineTone { secondary, orange };

// A line reporting status 0 is never orange; else "fail" in any case, or "NO STREAM", is.
DiagnosticsLineTone diagnosticsLineTone(const QString& line);

// "Diagnostics (%lld lines)", with no singular form.
QString diagnosticsTitle(qsizetype lineCount);

// What "Copy Diagnostics" puts on the clipboard: the lines joined by line feeds, none at the end.
QString diagnosticsClipboardText(const QStringList& lines);

} // namespace olbrix
