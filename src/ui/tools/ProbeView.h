#pragma once

#include "ui/tools/ToolSourceLists.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace olbrix {

class ProbeController;
class ProbePanel;

// The "probe" window ("V1 Erede"). Owns its bench controller: made the first time the window is
// shown, stopped when the window closes (a minimised window keeps running); a new window starts
// with a new, idle controller. Main thread only.
class ProbeView : public QWidget {
    Q_OBJECT

public:
    using MakeController = std::function<std::unique_ptr<ProbeController>()>;

    ProbeView(MakeController makeController, ToolSourceLists sources, QWidget* parent = nullptr);
    ~ProbeView() override;

    ProbeController* probe() const { return m_probe.get(); }
    ProbePanel* panel() const { return m_panel; }
    // Lists the applications again (the process inventory changed).
    void refreshSources();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MakeController m_makeController;
    ToolSourceLists m_sources;
    std::unique_ptr<ProbeController> m_probe;
    ProbePanel* m_panel = nullptr;
};

} // namespace olbrix
