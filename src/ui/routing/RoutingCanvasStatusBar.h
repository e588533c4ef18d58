#pragma once

#include <QWidget>

class QLabel;

namespace olbrix {

class ElidedLabel;
class ViewModel;
class MixFiguresModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;

// The bar under the board: whether the mix runs, the mix's status line, the latency to the
// speakers while engaged, and the counts of sources, mixes and outputs. Main thread.
class RoutingCanvasStatusBar final : public QWidget {
    Q_OBJECT

public:
    // `model` gives the devices; it and the parts must outlive the bar.
    RoutingCanvasStatusBar(ViewModel& model, const MixSourcesModel& sources, const MixOutputsModel& outputs,
        const MixRunModel& run, const MixFiguresModel& figures, QWidget* parent = nullptr);

    QWidget* engagedDot() const { return m_dot; }
    ElidedLabel* statusLabel() const { return m_status; }
    QLabel* latencyLabel() const { return m_latency; }
    QLabel* countsLabel() const { return m_counts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    ViewModel& m_model;
    const MixSourcesModel& m_sources;
    const MixOutputsModel& m_outputs;
    const MixRunModel& m_run;
    const MixFiguresModel& m_figures;
    QWidget* m_dot;
    ElidedLabel* m_status;
    QLabel* m_latency;
    QLabel* m_counts;
};

} // namespace olbrix
