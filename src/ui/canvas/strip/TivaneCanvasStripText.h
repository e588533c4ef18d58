#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace olbrix::TivaneCanvasStripText {

// "3 nodes", "1 connections": the words stay plural, as a count of things on the board.
QString nodes(qint64 count);
QString connections(qint64 count);
// "PDC 12.3 ms".
QString delay(double milliseconds);

// The read-out at the strip's right end: underruns outrank nodes that go nowhere, and either
// turns it red.
struct Health {
    QString text;
    QColor colour;
    friend bool operator==(const Health&, const Health&) = default;
};
Health health(quint64 underruns, qint64 warnedNodes);

} // namespace olbrix::TivaneCanvasStripText
