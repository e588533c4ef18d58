#pragma once

#include <QWidget>

namespace olbrix {

// The meter panel's 8-point level bar: the peak's share of the width, in the accent up to 0.95
// and in the alarm colour above. Main thread only.
class TivaneCanvasLevelBar final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasLevelBar(QWidget* parent = nullptr);

    void setPeak(double peak);
    double peak() const { return m_peak; }
    QColor fillColour() const;

    QSize sizeHint() const override { return { 100, 8 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_peak = 0;
};

} // namespace olbrix
