#pragma once

#include "core/BusEventRecord.h"
#include "ui/tools/PianoRollIndex.h"

#include <QAbstractScrollArea>
#include <memory>
#include <vector>

namespace olbrix {

// The piano roll's time line: one lane per MIDI channel, a tick every few seconds, a mark per
// journaled event. The canvas is as wide as the journal at the chosen zoom (a days-long journal
// is millions of points wide), so it is a virtual width behind a scroll bar and each repaint
// draws only the ticks and events that fall in view. Main thread only.
class PianoRollTimeline : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Records = std::shared_ptr<const std::vector<BusEventRecord>>;

    explicit PianoRollTimeline(QWidget* parent = nullptr);

    // Records in file order; the first is time 0. Keeps the scroll position (clamped).
    // `setRecords` works the index out here; `setIndex` takes one ready (cheap at any length).
    void setRecords(const Records& records);
    void setIndex(std::shared_ptr<const PianoRollIndex> index);
    void setPixelsPerSecond(double pixelsPerSecond);
    double pixelsPerSecond() const { return m_pixelsPerSecond; }

    // The canvas width: never narrower than 640.
    double canvasWidth() const;
    // How many events the last repaint drew.
    qsizetype lastPaintedEvents() const { return m_lastPaintedEvents; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();
    void drawGrid(class QPainter& painter, double left, double right) const;
    void drawEvents(class QPainter& painter, double left, double right);

    std::shared_ptr<const PianoRollIndex> m_index;
    QDateTime m_start;
    double m_pixelsPerSecond;
    qsizetype m_lastPaintedEvents = 0;
};

} // namespace olbrix
