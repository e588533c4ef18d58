#pragma once

#include <QWidget>

class QLabel;

namespace olbrix {

class ElidedLabel;
class ViewModel;
struct RoutingCanvasMix;

// The bar under the board: whether the mix runs, the mix's status line, the latency to the
// speakers while engaged, and the counts of sources, mixes and outputs. Main thread.
class RoutingCanvasStatusBar final : public QWidget {
    Q_OBJECT

public:
    // `model` gives the devices; it and `mix` must outlive the bar.
    RoutingCanvasStatusBar(ViewModel& model, const RoutingCanvasMix& mix, QWidget* parent = nullptr);

    QWidget* engagedDot() const { return m_dot; }
    ElidedLabel* statusLabel() const { return m_status; }
    QLabel* latencyLabel() const { return m_latency; }
    QLabel* countsLabel() const { return m_counts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    ViewModel& m_model;
    const RoutingCanvasMix& m_mix;
    QWidget* m_dot;
    ElidedLabel* m_status;
    QLabel* m_latency;
    QLabel* m_counts;
};

} // namespace olbrix
