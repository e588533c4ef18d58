#pragma once

#include <QWidget>

namespace olbrix {

// A 1-point line in the strips' line colour, across its container. Main thread.
class TivaneStripsRule final : public QWidget {
public:
    explicit TivaneStripsRule(Qt::Orientation axis, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
