/*
 * Builds one sentence per take and joins them with spaces; no takes give an empty string.
 */
#include "app/capture/CutShortTakeText.h"

#include <QStringList>

namespace olbrix {

QString cutShortTakeText(const std::vector<CaptureRecorder::CutShortTake>& takes)
{
    QStringList sentences;
    // One arg() call fills all three places together, so a "%2" inside a file name stays as text.
    for (const auto& take : takes)
        sentences << QStringLiteral(
            "\u201c%1\u201d was cut short when OLBRIX ended: its header now states all "
            "%2 s recorded (it said %3 s).")
                         .arg(take.fileName, QString::number(take.secondsHeld, 'f', 2),
                             QString::number(take.secondsStated, 'f', 2));
    return sentences.join(u' ');
}

} // namespace olbrix
