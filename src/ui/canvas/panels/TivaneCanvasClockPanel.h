#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

namespace olbrix {

class TivaneCanvasRows;

// The clock node's panel: the device Main's audio runs on, how Main's outputs are played and
// how many of them are drift-compensated. Main thread only.
class TivaneCanvasClockPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    explicit TivaneCanvasClockPanel(const TivaneCanvasPanelContext& context, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasRows* facts() const { return m_facts; }

private:
    TivaneCanvasRows* m_facts;
};

} // namespace olbrix
