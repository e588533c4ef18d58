#pragma once

#include <QWidget>

class QLabel;

namespace olbrix {

class ElidedLabel;
class MixFiguresModel;
class MixOutputsModel;
class MixRunModel;
class TivaneCanvasHealthReadout;
class TivaneCanvasView;

// The 32-point line under the canvas: node and connection counts, the graph's rate, Main's
// plug-in delay, the mix's status line (cut at its end when short of room) and the health
// read-out, which never gives way. No controls, no state: it reads the graph and the mix after
// every render of the canvas. Main thread only.
class TivaneCanvasStatusStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 32;

    // `view` and the mix's parts must outlive the strip.
    TivaneCanvasStatusStrip(TivaneCanvasView& view, MixRunModel& run, MixOutputsModel& outputs,
        MixFiguresModel& figures, QWidget* parent = nullptr);

    QLabel* nodesLabel() const { return m_nodes; }
    QLabel* connectionsLabel() const { return m_connections; }
    QLabel* rateLabel() const { return m_rate; }
    QLabel* delayLabel() const { return m_delay; }
    ElidedLabel* statusLabel() const { return m_status; }
    TivaneCanvasHealthReadout* health() const { return m_health; }

private:
    void sync();

    TivaneCanvasView& m_view;
    MixRunModel& m_run;
    MixOutputsModel& m_outputs;
    MixFiguresModel& m_figures;
    QLabel* m_nodes;
    QLabel* m_connections;
    QLabel* m_rate;
    QLabel* m_delay;
    ElidedLabel* m_status;
    TivaneCanvasHealthReadout* m_health;
};

} // namespace olbrix
