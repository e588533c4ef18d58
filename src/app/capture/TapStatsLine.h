#pragma once

#include "audio/ProcessTapSession.h"

#include <QString>
#include <QStringList>

namespace olbrix {

// One second of a tap's I/O statistics as the diagnostics pane shows it, e.g.
// "stats: cb/s=100 frames/s=48000 [b0▶:0.250 b1:0.000] miss=0".
QString tapStatsLine(const ProcessTapSession::IOStats& stats);

// Appends `line`, dropping the oldest lines so that at most `limit` remain.
void appendKeepingNewest(QStringList& lines, const QString& line, qsizetype limit);

} // namespace olbrix
