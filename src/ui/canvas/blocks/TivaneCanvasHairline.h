#pragma once

#include <QWidget>

namespace olbrix {

// The canvas's 1-point separator, as long as it is offered. Main thread only.
class TivaneCanvasHairline final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasHairline(bool vertical, QWidget* parent = nullptr);

    bool isVertical() const { return m_vertical; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_vertical;
};

} // namespace olbrix
