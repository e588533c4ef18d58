#pragma once

#include <QWidget>

namespace olbrix {

class CaptureController;
class CapturePanel;
class ViewModel;

// The "capture" window. Shows the run's one capture controller, asked of the model (and so
// created) the first time the window is shown; closing the window leaves the controller and any
// recording running. Its source picker follows the model's applications and input devices.
// Main thread only.
class CaptureView : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the view.
    explicit CaptureView(ViewModel& model, QWidget* parent = nullptr);

    CaptureController* capture() const { return m_capture; }
    CapturePanel* panel() const { return m_panel; }
    // Lists the applications and input devices again (the model's lists changed).
    void refreshSources();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ViewModel& m_model;
    CaptureController* m_capture = nullptr;
    CapturePanel* m_panel = nullptr;
};

} // namespace olbrix
