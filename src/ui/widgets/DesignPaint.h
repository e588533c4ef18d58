#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// Drawing helpers for custom-painted views whose sizes are a design's points, drawn one point to
// one device-independent pixel. Main thread.
namespace olbrix::DesignPaint {

// The system font (or its fixed-pitch face) at `size` points, with letter tracking in points.
QFont font(double size, QFont::Weight weight = QFont::Normal, bool mono = false, double tracking = 0.0);

// A rounded rectangle stroked inside its edge: the pen's centre runs half a width in, so the
// whole stroke stays within `rect`. A dash pattern is given in points and scaled to the width.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width,
    const QVector<qreal>& dashPoints = {}, Qt::PenCapStyle cap = Qt::SquareCap);
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour);

// Text with one line, cut at its end with an ellipsis where too long; drawn as plain text.
void drawElided(QPainter& painter, const QRectF& rect, int alignment, const QString& text);

// A tooltip that shows `text` as written, even where it looks like markup.
QString plainToolTip(const QString& text);
// A menu item's title that shows `text` as written ("&" is not a mnemonic).
QString actionText(const QString& text);

// `colour` at `opacity` (0…1) of its own alpha.
QColor withOpacity(QColor colour, double opacity);

} // namespace olbrix::DesignPaint
