#pragma once

#include <QAbstractButton>

namespace olbrix {

// An on/off switch that shows only the value it is given: a click signals `clicked` and changes
// nothing until the caller sets the new value from its model. Main thread.
class RoutingCanvasSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoutingCanvasSwitch(QSize size = { 32, 18 }, QWidget* parent = nullptr);

protected:
    void nextCheckState() override { } // the caller's value decides
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
