/*
 * Formats a tap's statistics and keeps a bounded list of the resulting lines, oldest first.
 */
#include "app/capture/TapStatsLine.h"

namespace olbrix {

QString tapStatsLine(const ProcessTapSession::IOStats& stats)
{
    QStringList entries;
    for (std::size_t i = 0; i < stats.bufferPeaks.size(); ++i) {
        // An index that matches no buffer leaves every entry unmarked.
        const bool selected = int(i) == stats.selectedBufferIndex;
        entries << QStringLiteral("b%1%2:%3")
                       .arg(i)
                       .arg(selected ? QStringLiteral("▶") : QString())
                       .arg(double(stats.bufferPeaks[i]), 0, 'f', 3);
    }
    return QStringLiteral("stats: cb/s=%1 frames/s=%2 [%3] miss=%4")
        .arg(stats.callbacks)
        .arg(stats.framesToRing)
        .arg(entries.join(QLatin1Char(' ')))
        .arg(stats.layoutMisses);
}

void appendKeepingNewest(QStringList& lines, const QString& line, qsizetype limit)
{
    lines << line;
    // With a limit of 40, a 41st line removes one from the front.
    if (lines.size() > limit)
        lines.remove(0, lines.size() - limit);
}

QStringList withNextStatsLine(
    QStringList lines, ProcessTapSession& tap, const oslog::Logger& logger, qsizetype limit)
{
    // The statistics are consumed once and the same text goes to the log and the list, so both
    // show the same figures.
    const QString line = tapStatsLine(tap.consumeStats());
    logger.info(line.toStdString());
    appendKeepingNewest(lines, line, limit);
    return lines;
}

} // namespace olbrix
