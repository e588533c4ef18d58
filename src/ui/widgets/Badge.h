#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace olbrix {

// A small capsule label, as a value: the text in `tint` on `tint` at 18 % opacity, the text
// darkened or lightened as far as it reads on that fill over what it is painted on. Painted by
// the plug-in browser's rows. Main thread only.
struct Badge {
    QString text;
    QColor tint;

    // The badges' font: caption2, semibold.
    static QFont font();
    // Its size in `font()`.
    QSize size() const;
    // Paints it in `box` over `background`, in `font()`.
    void paint(QPainter& painter, const QRectF& box, const QColor& background) const;
};

} // namespace olbrix
