#pragma once

#include <QWidget>
#include <memory>

class QScrollArea;

namespace olbrix {

class ProbeController;
class ProbePanel;
class ViewModel;

// The "probe" window ("V1 Erede"). Owns its bench controller: asked of the model the first time
// the window is shown, stopped when the window closes (a minimised window keeps running); a new
// window starts with a new, idle controller. Its target picker follows the model's applications.
// Main thread only.
class ProbeView : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the view.
    explicit ProbeView(ViewModel& model, QWidget* parent = nullptr);
    ~ProbeView() override;

    ProbeController* probe() const { return m_probe.get(); }
    ProbePanel* panel() const { return m_panel; }
    // Lists the applications again (the model's process list changed).
    void refreshSources();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ViewModel& m_model;
    std::unique_ptr<ProbeController> m_probe;
    QScrollArea* m_scroll = nullptr;
    ProbePanel* m_panel = nullptr;
};

} // namespace olbrix
