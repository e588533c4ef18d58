#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

namespace olbrix {

class TivaneCanvasLevelBar;
class TivaneCanvasSectionLabel;

// The meter node's panel: the recorder's peak, read from the canvas's capture controller (none:
// idle). Main thread only.
class TivaneCanvasMeterPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    explicit TivaneCanvasMeterPanel(const TivaneCanvasPanelContext& context, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasSectionLabel* peakLabel() const { return m_label; }
    TivaneCanvasLevelBar* bar() const { return m_bar; }

private:
    TivaneCanvasSectionLabel* m_label;
    TivaneCanvasLevelBar* m_bar;
};

} // namespace olbrix
