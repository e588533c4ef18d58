#pragma once

#include "audio/ProcessTapSession.h"
#include "platform/oslog/Logger.h"

#include <QString>
#include <QStringList>

namespace olbrix {

// One second of a tap's I/O statistics as the diagnostics pane shows it, e.g.
// "stats: cb/s=100 frames/s=48000 [b0▶:0.250 b1:0.000] miss=0".
QString tapStatsLine(const ProcessTapSession::IOStats& stats);

// Appends `line`, dropping the oldest lines so that at most `limit` remain.
void appendKeepingNewest(QStringList& lines, const QString& line, qsizetype limit);

// `lines` with the tap's statistics since the last call appended (at most `limit` lines kept);
// the new line is logged too. Main thread.
QStringList withNextStatsLine(
    QStringList lines, ProcessTapSession& tap, const oslog::Logger& logger, qsizetype limit);

} // namespace olbrix
