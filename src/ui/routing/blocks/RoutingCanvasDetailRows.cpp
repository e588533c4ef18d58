/*
 * Shows key and value texts by reusing the row widgets already there: setRows trims or extends the
 * list to the new length, writes the texts, then hands the widgets to the inner rows widget.
 * m_labels runs parallel to those widgets, index for index, and shown() reads the texts back from
 * it.
 */
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"

#include "ui/routing/blocks/RoutingCanvasRows.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

RoutingCanvasDetailRows::RoutingCanvasDetailRows(QWidget* parent)
    : QWidget(parent)
    , m_rows(new RoutingCanvasRows(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
}

void RoutingCanvasDetailRows::setRows(const QList<Pair>& rows)
{
    QList<QWidget*> widgets = m_rows->rows();
    // Both lists shrink together, so m_labels keeps no pointer into a dropped row. Going from five
    // rows to three, the last two go.
    while (widgets.size() > rows.size()) {
        widgets.removeLast();
        m_labels.removeLast();
    }
    while (widgets.size() < rows.size()) {
        // Made without a parent; m_rows receives it in the setRows call at the end.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(13, 10, 13, 10);
        line->setSpacing(12);
        auto* key = new QLabel(row);
        key->setFont(DesignPaint::font(12.5));
        key->setTextFormat(Qt::PlainText);
        // Fixed keeps the key at its full width, so a long value wraps instead.
        key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        PaletteFollow::textColour(*key, WidgetStyle::secondary);
        auto* value = new QLabel(row);
        const QFont digits = DesignPaint::font(12.5, QFont::Normal, true);
        value->setFont(digits);
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(key, 0, Qt::AlignTop);
        line->addStretch(1);
        line->addWidget(value, 1);
        widgets.append(row);
        m_labels.append(qMakePair(key, value));
    }
    // Both lists now have rows.size() entries, so i is valid in each.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (m_labels[i].first->text() != rows[i].first)
            m_labels[i].first->setText(rows[i].first);
        if (m_labels[i].second->text() != rows[i].second)
            m_labels[i].second->setText(rows[i].second);
    }
    m_rows->setRows(widgets);
}

QList<RoutingCanvasDetailRows::Pair> RoutingCanvasDetailRows::shown() const
{
    QList<Pair> result;
    for (const auto& [key, value] : m_labels)
        result.append({ key->text(), value->text() });
    return result;
}

} // namespace olbrix
