/*
 * Turns counts and figures into the strip's short texts, and chooses the health text and its
 * colour together.
 */
#include "ui/canvas/strip/TivaneCanvasStripText.h"

#include "app/view/FigureText.h"
#include "ui/canvas/header/TivaneCanvasHeaderText.h"
#include "ui/palettes/Tivane.h"

namespace olbrix::TivaneCanvasStripText {

QString nodes(qint64 count)
{
    return QString::number(count) + QStringLiteral(" nodes");
}

QString connections(qint64 count)
{
    return QString::number(count) + QStringLiteral(" connections");
}

QString delay(double milliseconds)
{
    return QStringLiteral("PDC ") + TivaneCanvasHeaderText::delay(milliseconds);
}

// The colour looks at both counts, the text names just one. With 3 underruns and 2 warned nodes
// the text is about the underruns; with 0 and 1 it reads "1 node going nowhere", in the same
// colour.
Health health(quint64 underruns, qint64 warnedNodes)
{
    const QColor colour = underruns != 0 || warnedNodes != 0 ? Tivane::bad : Tivane::accent;
    if (underruns > 0)
        return { FigureText::underruns(underruns), colour };
    if (warnedNodes < 1)
        return { QStringLiteral("Graph clean"), colour };
    return { QString::number(warnedNodes)
            + (warnedNodes == 1 ? QStringLiteral(" node") : QStringLiteral(" nodes"))
            + QStringLiteral(" going nowhere"),
        colour };
}

} // namespace olbrix::TivaneCanvasStripText
