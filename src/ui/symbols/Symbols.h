#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Symbols by name ("waveform", "hifispeaker", "xmark", …): one-colour SVGs drawn for this
// application and tinted when drawn. A name without a drawing of its own draws the fallback
// (a dashed square with a question mark), so a view never shows a hole. Views that need more
// symbols add SVGs to symbols.qrc. Main thread only.
namespace olbrix::Symbols {

// Whether `name` has a drawing of its own.
bool has(const QString& name);
// Every name with a drawing, sorted.
QStringList names();

// `name` in `tint` on a transparent square of `size` device pixels.
QImage image(const QString& name, int size, const QColor& tint);
// The same as a pixmap for a `logicalSize` square at `devicePixelRatio`; cached.
QPixmap pixmap(const QString& name, int logicalSize, const QColor& tint, qreal devicePixelRatio = 1.0);
// An icon of at most `logicalSize`, drawn at each size and scale the first time one is shown.
QIcon icon(const QString& name, const QColor& tint, int logicalSize = 16);
// Draws `name` in `tint`, fitted into the square centred in `rect`.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint);

} // namespace olbrix::Symbols
