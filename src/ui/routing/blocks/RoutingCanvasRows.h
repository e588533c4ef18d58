#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace olbrix {

// Rows one under the other with a divider between each two: n rows, n − 1 dividers, none above
// the first or below the last; a count of 0 or less shows nothing. Main thread.
class RoutingCanvasRows final : public QWidget {
    Q_OBJECT

public:
    explicit RoutingCanvasRows(QWidget* parent = nullptr);
    // `row` is called once per index from 0 to count − 1.
    RoutingCanvasRows(int count, const std::function<QWidget*(int)>& row, QWidget* parent = nullptr);

    // Shows `rows` (it takes them); rows it held before and no longer gets are deleted, the rest
    // stay where they are.
    void setRows(const QList<QWidget*>& rows);
    const QList<QWidget*>& rows() const { return m_rows; }
    int dividerCount() const;

private:
    QVBoxLayout* m_layout;
    QList<QWidget*> m_rows;
};

} // namespace olbrix
