#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace olbrix {

// Rows of one kind kept in a layout of their own, by key: `sync` makes the rows for new keys,
// updates every row in place, and hides and later deletes the rows whose key went (their own
// button may be what removed them). The layout is re-laid only when the order changed. Main thread.
template <class Row> class KeyedRows {
public:
    explicit KeyedRows(QBoxLayout* layout = nullptr)
        : m_layout(layout)
    {
    }
    void setLayout(QBoxLayout* layout) { m_layout = layout; }

    void sync(const QStringList& keys, const std::function<Row*(const QString& key)>& make,
        const std::function<void(Row* row, qsizetype index)>& update)
    {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            Row* row = m_rows.value(keys[i]);
            if (!row) {
                row = make(keys[i]);
                m_rows.insert(keys[i], row);
            }
            update(row, i);
        }
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (keys.contains(it.key())) {
                ++it;
                continue;
            }
            it.value()->hide();
            m_layout->removeWidget(it.value());
            it.value()->deleteLater();
            it = m_rows.erase(it);
        }
        if (keys == m_order)
            return;
        m_order = keys;
        for (const QString& key : keys)
            m_layout->removeWidget(m_rows.value(key));
        for (const QString& key : keys) {
            m_layout->addWidget(m_rows.value(key));
            m_rows.value(key)->show();
        }
    }

    Row* row(const QString& key) const { return m_rows.value(key); }
    const QStringList& keys() const { return m_order; }

private:
    QBoxLayout* m_layout;
    QHash<QString, Row*> m_rows;
    QStringList m_order;
};

} // namespace olbrix
