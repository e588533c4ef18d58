/*
 * Keeps a column of row widgets in a vertical layout. `setRows` empties the layout and fills it
 * again in the new order, so a row that stays is placed again and not rebuilt, while the dividers
 * are made anew.
 */
#include "ui/routing/blocks/RoutingCanvasRows.h"

#include "ui/widgets/Divider.h"

#include <QVBoxLayout>

namespace olbrix {

RoutingCanvasRows::RoutingCanvasRows(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

RoutingCanvasRows::RoutingCanvasRows(int count, const std::function<QWidget*(int)>& row, QWidget* parent)
    : RoutingCanvasRows(parent)
{
    QList<QWidget*> rows;
    for (int i = 0; i < count; ++i)
        rows.append(row(i));
    setRows(rows);
}

void RoutingCanvasRows::setRows(const QList<QWidget*>& rows)
{
    // Unchanged rows keep their dividers: new ones would lay out and repaint the whole column.
    if (rows == m_rows)
        return;
    for (QWidget* old : std::as_const(m_rows))
        if (!rows.contains(old))
            old->deleteLater();
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (auto* divider = qobject_cast<Divider*>(item->widget()))
            divider->deleteLater();
        // takeAt hands over the layout item, not the widget, so deleting it leaves the row itself
        // alive.
        delete item;
    }
    m_rows = rows;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i >= 1)
            m_layout->addWidget(new Divider(Qt::Horizontal, this));
        m_rows[i]->setParent(this);
        m_layout->addWidget(m_rows[i]);
        // Qt hides a widget when its parent changes, so a new row has to be shown.
        m_rows[i]->show();
    }
}

int RoutingCanvasRows::dividerCount() const
{
    // Counts what is in the layout, so old dividers still waiting for deletion are left out.
    int count = 0;
    for (int i = 0; i < m_layout->count(); ++i)
        if (qobject_cast<Divider*>(m_layout->itemAt(i)->widget()))
            ++count;
    return count;
}

} // namespace olbrix
