#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

namespace olbrix {

class TivaneCanvasSectionLabel;
class TivaneCanvasWideButton;

// An empty chain's panel: its heading with the destination's latency and "+ Add plug-in", which
// takes no clicks while a plug-in loads. Main thread only.
class TivaneCanvasRackPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    TivaneCanvasRackPanel(const TivaneCanvasPanelContext& context, QString destID, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasSectionLabel* heading() const { return m_heading; }
    TivaneCanvasWideButton* addButton() const { return m_add; }

private:
    QString m_destID;
    TivaneCanvasSectionLabel* m_heading;
    QWidget* m_empty;
    TivaneCanvasWideButton* m_add;
};

} // namespace olbrix
