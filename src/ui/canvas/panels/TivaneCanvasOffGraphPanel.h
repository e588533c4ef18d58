#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

class QLabel;

namespace olbrix {

class TivaneCanvasNote;
class TivaneCanvasWideButton;

// What the inspector shows while no node is selected: the sidebar's application or device with
// the one action that puts it into the graph, a note when it is gone (from the published
// inventories), or a hint for the system mix. Main thread only.
class TivaneCanvasOffGraphPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    explicit TivaneCanvasOffGraphPanel(const TivaneCanvasPanelContext& context, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    // None while nothing is found to add.
    QLabel* title() const;
    QLabel* detail() const { return m_detail; }
    TivaneCanvasWideButton* actionButton() const;
    // The note shown alone: gone, or the hint; none beside a found item.
    TivaneCanvasNote* aloneNote() const;

private:
    void perform();

    QWidget* m_found;
    QLabel* m_title;
    QLabel* m_detail;
    TivaneCanvasWideButton* m_action;
    TivaneCanvasNote* m_alone;
};

} // namespace olbrix
