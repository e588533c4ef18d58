#pragma once

#include "ui/tools/ToolSourceLists.h"

#include <QWidget>
#include <functional>

namespace olbrix {

class CaptureController;
class CapturePanel;

// The "capture" window. Shows the run's one capture controller, asked for (and so created) the
// first time the window is shown; closing the window leaves the controller and any recording
// running. Main thread only.
class CaptureView : public QWidget {
    Q_OBJECT

public:
    using Capture = std::function<CaptureController&()>;

    CaptureView(Capture capture, ToolSourceLists sources, QWidget* parent = nullptr);

    CaptureController* capture() const { return m_capture; }
    CapturePanel* panel() const { return m_panel; }
    // Lists the applications and input devices again (the inventories changed).
    void refreshSources();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Capture m_captureProvider;
    ToolSourceLists m_sources;
    CaptureController* m_capture = nullptr;
    CapturePanel* m_panel = nullptr;
};

} // namespace olbrix
