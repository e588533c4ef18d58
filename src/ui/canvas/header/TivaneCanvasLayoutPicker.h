#pragma once

#include "ui/canvas/graph/TivaneCanvasLayout.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace olbrix {

// Flow, Rack and Hub as one exclusive group of flat buttons in a tray. The layout belongs to the
// canvas: a click reports `layoutChosen`, and `showLayout` marks what the canvas holds.
// Main thread only.
class TivaneCanvasLayoutPicker final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasLayoutPicker(QWidget* parent = nullptr);

    void showLayout(TivaneCanvasLayout layout);
    QAbstractButton* button(TivaneCanvasLayout layout) const;

signals:
    void layoutChosen(olbrix::TivaneCanvasLayout layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_group;
};

} // namespace olbrix
