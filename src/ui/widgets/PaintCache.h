#pragma once

#include <QPixmap>
#include <QRegion>
#include <functional>

class QPainter;
class QWidget;

namespace olbrix {

// What a widget last drew, kept as a picture, and the part of it that changed since. A repaint
// the widget did not ask for (a window over it came or went, its window turned inactive) copies
// the picture instead of drawing it all again. The widget marks what changed wherever it asks
// for a repaint of its own. Main thread only.
class PaintCache {
public:
    // `rect` (in the widget's points) must be drawn again.
    void stale(const QRect& rect);
    void staleAll();

    // For the widget's paint event: draws what is stale into the picture with `draw` (its painter
    // clipped to that part), then copies `region` of the picture onto `widget`.
    void paint(QWidget& widget, const QRegion& region, const std::function<void(QPainter&)>& draw);

private:
    QPixmap m_picture;
    QRegion m_stale;
    bool m_allStale = true;
};

} // namespace olbrix
