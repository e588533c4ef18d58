#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace olbrix {

// One key and value line of a `TivaneCanvasRows` block; keys are unique within a block.
struct TivaneCanvasRow {
    QString key;
    QString value;
    QColor tint;
    friend bool operator==(const TivaneCanvasRow&, const TivaneCanvasRow&) = default;
};

// A rounded block of key and value lines with 1-point gaps between them, through which the
// column's background shows as dividers. Painted, so a new set of rows never rebuilds a
// widget. Main thread only.
class TivaneCanvasRows final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasRows(std::vector<TivaneCanvasRow> rows = {}, QWidget* parent = nullptr);

    const std::vector<TivaneCanvasRow>& rows() const { return m_rows; }
    void setRows(std::vector<TivaneCanvasRow> rows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int entryHeight() const;

    std::vector<TivaneCanvasRow> m_rows;
};

} // namespace olbrix
