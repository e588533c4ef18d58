/*
 * Paints a three-column table from an item model straight onto the viewport. The scroll bar's
 * value is a pixel offset into the full list: updateScrollRange resets its range when rows come or
 * go or the widget is resized, and paintEvent turns the offset into the rows to fetch. Both rely
 * on the one row height fixed in the constructor.
 */
#include "ui/tools/PianoRollEventList.h"

#include "ui/palettes/Tivane.h"
#include "ui/tools/PianoRollEventModel.h"

#include <QAbstractItemModel>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace olbrix {

PianoRollEventList::PianoRollEventList(QAbstractItemModel* model, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    setFont(font);
    const QFontMetrics metrics(font);
    m_rowHeight = metrics.height() + 4;
    // Fixed widths: measuring every row of a long journal would cost what the list saves.
    const int gap = 10;
    // In a fixed-pitch font, any twelve-character stamp is as wide as this sample.
    m_eventX = metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + gap;
    m_bindingX = m_eventX + 190 + gap;
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(m_rowHeight);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    const auto changed = [this] {
        updateScrollRange();
        viewport()->update();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
}

void PianoRollEventList::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    // Computed in 64 bits so a huge row count cannot overflow; the clamp below brings the result
    // back into int range.
    const qint64 content = qint64(m_model->rowCount()) * m_rowHeight;
    // Negative when the rows do not fill the viewport, which the clamp turns into a range of 0.
    const qint64 hidden = content - viewport()->height();
    bar->setPageStep(std::max(viewport()->height(), 1));
    bar->setRange(0, static_cast<int>(std::clamp<qint64>(hidden, 0, std::numeric_limits<int>::max())));
}

void PianoRollEventList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void PianoRollEventList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Tivane::panel);
    const int offset = verticalScrollBar()->value();
    const int rows = m_model->rowCount();
    // With 16-pixel rows, offset 40 and a viewport 100 high, rows 2 to 8 are drawn, row 2 starting
    // at y = -8. An empty model gives last = -1, so the loop does not run.
    const int first = offset / m_rowHeight;
    const int last = std::min(rows - 1, (offset + viewport()->height()) / m_rowHeight);
    const int width = viewport()->width();
    const int columnX[] = { 0, m_eventX, m_bindingX };
    // Each column ends where the next begins, and drawText clips to its rectangle, so long text
    // cannot run into the neighbouring column.
    const int columnRight[] = { m_eventX, m_bindingX, width };
    for (int row = first; row <= last; ++row) {
        const int y = row * m_rowHeight - offset;
        for (int column = 0; column < 3; ++column) {
            const QModelIndex index = m_model->index(row, column);
            painter.setPen(m_model->data(index, Qt::ForegroundRole).value<QColor>());
            painter.drawText(QRect(columnX[column], y, columnRight[column] - columnX[column], m_rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, m_model->data(index).toString());
        }
    }
}

} // namespace olbrix
