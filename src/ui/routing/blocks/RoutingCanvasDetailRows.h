#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;

namespace olbrix {

class RoutingCanvasRows;

// Key and value rows for the inspector: the key never cut, the value in monospaced digits over at
// most two lines, selectable for copying. Updated in place. Main thread.
class RoutingCanvasDetailRows final : public QWidget {
    Q_OBJECT

public:
    using Pair = QPair<QString, QString>;

    explicit RoutingCanvasDetailRows(QWidget* parent = nullptr);

    void setRows(const QList<Pair>& rows);
    QList<Pair> shown() const;
    RoutingCanvasRows* rows() const { return m_rows; }

private:
    RoutingCanvasRows* m_rows;
    QList<QPair<QLabel*, QLabel*>> m_labels;
};

} // namespace olbrix
