#pragma once

#include "app/probe/ProbeController.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace olbrix {

class DiagnosticsPane;
class MeterBar;
class ViewModel;

// The bench window's content: target application, test tone, tap arm and release, the A/B flip
// between re-emitting through the engine and playing direct, and the latency, peak and underrun
// read-outs against their pass marks. A view of its window's bench controller, which it only
// binds and calls; every widget is updated in place when the controller changes. Main thread only.
class ProbePanel : public QWidget {
    Q_OBJECT

public:
    // Lists the applications `model` offers; `probe` and `model` must outlive the panel.
    ProbePanel(ProbeController& probe, ViewModel& model, QWidget* parent = nullptr);

    // Lists the applications again (the process inventory changed).
    void refreshSources();

    QComboBox* targetPicker() const { return m_target; }
    QPushButton* toneButton() const { return m_tone; }
    QPushButton* tapButton() const { return m_tap; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* engagedSegment() const { return m_engagedSegment; }
    QPushButton* bypassSegment() const { return m_bypassSegment; }
    QLabel* flipMethodLabel() const { return m_flipMethod; }
    QLabel* latencyLabel() const { return m_latency; }
    MeterBar* peakMeter() const { return m_meter; }
    QLabel* peakLabel() const { return m_peak; }
    QLabel* underrunsLabel() const { return m_underruns; }
    DiagnosticsPane* diagnostics() const { return m_diagnostics; }
    QLabel* statusLabel() const { return m_status; }

private:
    QWidget* buildTargetRow();
    QWidget* buildButtonRow();
    QWidget* buildABRow();
    QWidget* buildReadouts();
    void targetChosen(int index);
    void syncTarget();
    void syncState();
    void syncReadouts();
    void syncDiagnostics();

    ProbeController& m_probe;
    ViewModel& m_model;
    QList<std::pair<QString, hal::ObjectID>> m_targets;

    QComboBox* m_target = nullptr;
    QPushButton* m_tone = nullptr;
    QPushButton* m_tap = nullptr;
    QPushButton* m_stop = nullptr;
    QButtonGroup* m_ab = nullptr;
    QPushButton* m_engagedSegment = nullptr;
    QPushButton* m_bypassSegment = nullptr;
    QLabel* m_flipMethod = nullptr;
    QLabel* m_latency = nullptr;
    MeterBar* m_meter = nullptr;
    QLabel* m_peak = nullptr;
    QLabel* m_underruns = nullptr;
    DiagnosticsPane* m_diagnostics = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace olbrix
