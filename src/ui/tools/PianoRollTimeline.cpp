/*
 * Draws the piano roll's time line in a horizontally scrolling view. A new index or zoom
 * recomputes the scroll range from the canvas width and asks for a repaint; scrolling asks for the
 * repaint alone. Painting shifts the painter by the scroll position, so the grid and the events
 * are both laid out in canvas coordinates and limited to the visible stretch. Events are found by
 * time through the index, put back into file order and merged into runs before they are drawn.
 */
#include "ui/tools/PianoRollTimeline.h"

#include "ui/palettes/Tivane.h"
#include "ui/tools/PianoRollGeometry.h"
#include "ui/tools/PianoRollMarkRuns.h"
#include "ui/tools/PianoRollText.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

namespace olbrix {

namespace G = PianoRollGeometry;

namespace {

QFont labelFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(9);
    return font;
}

// Room for a tick's time text left of the view, so a label cut by the left edge still shows.
constexpr double tickLabelReach = 80;
// Room for half a mark either side.
constexpr double markReach = 4;

} // namespace

PianoRollTimeline::PianoRollTimeline(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_pixelsPerSecond(G::initialZoom)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The scroll bar is always shown, so its height is added to the canvas's; otherwise it would
    // cover the lowest lanes.
    setFixedHeight(static_cast<int>(G::height) + horizontalScrollBar()->sizeHint().height());
    viewport()->setAutoFillBackground(false);
    // The signal carries a value, while the overload chosen here takes none and repaints the whole
    // viewport.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void PianoRollTimeline::setRecords(const Records& records)
{
    setIndex(PianoRollIndex::of(records ? *records : std::vector<BusEventRecord> {}));
}

void PianoRollTimeline::setIndex(std::shared_ptr<const PianoRollIndex> index)
{
    // A null index becomes an empty one, so after this call there is always an index to draw from.
    m_index = index ? std::move(index) : PianoRollIndex::of({});
    // An empty index has no first record, so the earlier start time stays and goes on labelling
    // the ticks.
    if (!m_index->records.empty())
        m_start = m_index->records.front().at;
    updateScrollRange();
    viewport()->update();
}

void PianoRollTimeline::setPixelsPerSecond(double pixelsPerSecond)
{
    // Clamping comes before the comparison, so zooming further at either limit changes nothing and
    // repaints nothing.
    pixelsPerSecond = std::clamp(pixelsPerSecond, G::minimumZoom, G::maximumZoom);
    if (pixelsPerSecond == m_pixelsPerSecond)
        return;
    m_pixelsPerSecond = pixelsPerSecond;
    updateScrollRange();
    viewport()->update();
}

double PianoRollTimeline::canvasWidth() const
{
    // Also works before an index is set, with a span of 1 s.
    return G::drawnWidth(m_index ? m_index->span : 1.0, m_pixelsPerSecond);
}

void PianoRollTimeline::updateScrollRange()
{
    QScrollBar* bar = horizontalScrollBar();
    const int visible = viewport()->width();
    // Rounded up so that a fraction of a point at the right end can still be scrolled to. A canvas
    // of 640 in a view of 500 gives a range of 0 to 140.
    const double hidden = std::ceil(canvasWidth()) - visible;
    bar->setPageStep(std::max(visible, 1));
    bar->setSingleStep(20);
    // A canvas narrower than the view gives a negative value, raised to 0. The upper limit keeps
    // the conversion to int defined for a journal spanning very long times.
    bar->setRange(0, static_cast<int>(std::clamp(hidden, 0.0, double(std::numeric_limits<int>::max()))));
}

void PianoRollTimeline::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the view's width, so it must follow each resize.
    updateScrollRange();
}

void PianoRollTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Tivane::bg);
    const double offset = horizontalScrollBar()->value();
    const double left = offset;
    const double right = offset + viewport()->width();
    // From here on x is a canvas position, and left and right bound what can be seen.
    painter.translate(-offset, 0);
    painter.setRenderHint(QPainter::Antialiasing);
    drawGrid(painter, left, right);
    drawEvents(painter, left, right);
}

void PianoRollTimeline::drawGrid(QPainter& painter, double left, double right) const
{
    const double width = canvasWidth();
    painter.setFont(labelFont());
    const double lineLeft = std::max(G::gutter, left);
    const double lineRight = std::min(width, right);
    for (int i = 0; i < G::laneCount; ++i) {
        const double y = G::laneCentre(i + 1);
        // False when the visible stretch lies wholly within the gutter or past the canvas's end.
        if (lineLeft < lineRight) {
            painter.setPen(QPen(Tivane::line, i == 0 ? 1.0 : 0.5));
            painter.drawLine(QPointF(lineLeft, y), QPointF(lineRight, y));
        }
        // Labels sit on the canvas and scroll away with it, so they are skipped once their right
        // edge has left the view.
        if (left < G::laneLabelX) {
            painter.setPen(Tivane::dim);
            painter.drawText(QRectF(0, y - G::laneHeight / 2, G::laneLabelX, G::laneHeight),
                Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ch %1").arg(i + 1));
        }
    }

    QColor tickColour = Tivane::line;
    tickColour.setAlphaF(0.6);
    // Starting 80 points early brings in ticks whose line is out of view but whose text still
    // reaches into it.
    for (const double t : G::visibleTicks(width, m_pixelsPerSecond, left - tickLabelReach, right)) {
        const double x = G::eventX(t, m_pixelsPerSecond);
        painter.setPen(QPen(tickColour, 0.5));
        painter.drawLine(QPointF(x, G::tickTop), QPointF(x, G::height));
        painter.setPen(Tivane::dim);
        // Tick times count from the first record, so 0 s shows that record's own clock time.
        const QString text = PianoRollText::clock(m_start.addMSecs(std::llround(t * 1000.0)));
        painter.drawText(QRectF(x + G::tickLabelInset, 0, tickLabelReach, 2 * G::tickLabelY),
            Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void PianoRollTimeline::drawEvents(QPainter& painter, double left, double right)
{
    m_lastPaintedEvents = 0;
    if (!m_index || m_index->byTime.empty())
        return;
    const std::vector<std::size_t>& byTime = m_index->byTime;
    const std::vector<double>& seconds = m_index->seconds;
    // The inverse of the event position, widened by the mark's reach. Unscrolled at zoom 24 it is
    // (0 - 4 - 44) / 24 = -2 s.
    const double from = (left - markReach - G::gutter) / m_pixelsPerSecond;
    const double to = (right + markReach - G::gutter) / m_pixelsPerSecond;
    // Both searches rely on the positions being sorted by time. Events exactly at either bound are
    // included.
    const auto first = std::lower_bound(
        byTime.begin(), byTime.end(), from, [&seconds](std::size_t i, double t) { return seconds[i] < t; });
    const auto last = std::upper_bound(
        first, byTime.end(), to, [&seconds](double t, std::size_t i) { return t < seconds[i]; });
    // Later events lie over earlier ones: draw in file order, which a journal's time order mostly is
    // (then the range is used as it stands, not copied).
    std::vector<std::size_t> reordered;
    // Plain pointers let one loop below serve both the index's own range and the reordered copy.
    const std::size_t* drawFrom = byTime.data() + (first - byTime.begin());
    const std::size_t* drawTo = byTime.data() + (last - byTime.begin());
    // The entries are file positions, so ascending means file order. Times 0, 5, 3 give the time
    // order 0, 2, 1, which is copied and sorted back to 0, 1, 2.
    if (!std::is_sorted(first, last)) {
        reordered.assign(first, last);
        std::sort(reordered.begin(), reordered.end());
        drawFrom = reordered.data();
        drawTo = drawFrom + reordered.size();
    }

    const std::vector<BusEventRecord>& list = m_index->records;
    // Merging depends on the order marks come in, so they are added in file order, after the
    // sorting above.
    PianoRollMarkRuns runs;
    for (const std::size_t* i = drawFrom; i != drawTo; ++i)
        runs.add(static_cast<int>(list[*i].event.address.channel),
            G::mark(list[*i].event, G::eventX(seconds[*i], m_pixelsPerSecond)));
    // Without this the dots would be outlined in the pen left over from the grid's labels.
    painter.setPen(Qt::NoPen);
    for (const G::Mark& m : runs.finish()) {
        switch (m.kind) {
        case BusEvent::Kind::note:
            painter.setBrush(Tivane::accent);
            // A merged run of notes is drawn as one ellipse filling the bounds of its dots.
            painter.drawEllipse(m.rect);
            break;
        case BusEvent::Kind::cc:
            painter.fillRect(m.rect, Tivane::warn);
            break;
        case BusEvent::Kind::program:
            painter.fillRect(m.rect, Tivane::accentSoft);
            break;
        }
    }
    // Counts the events in the range, not the fewer marks they may have merged into.
    m_lastPaintedEvents = static_cast<qsizetype>(drawTo - drawFrom);
}

} // namespace olbrix
