#pragma once

#include "ui/canvas/inspector/TivaneCanvasPanelChoice.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace olbrix {

class TivaneCanvasInspectorHeader;
class TivaneCanvasView;

// The inspector's content, in the canvas's 290-point column: a header naming the selected node
// (its × clears the selection), a hairline and a scrolling column with the node's panels, chosen
// by its kind (`TivaneCanvasPanelChoice`). Owns no state: after every render it reads the
// canvas's selection and graph. Main thread only.
class TivaneCanvasInspector final : public QWidget {
    Q_OBJECT

public:
    // `view` must outlive the inspector.
    explicit TivaneCanvasInspector(TivaneCanvasView& view, QWidget* parent = nullptr);

    TivaneCanvasInspectorHeader* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Where the panels go: flush left, 18 points apart.
    QVBoxLayout* detailColumn() const { return m_detail; }
    // The panels the last render chose.
    const TivaneCanvasPanelChoice& panelChoice() const { return m_choice; }

private:
    void sync();
    void showPanels(const TivaneCanvasPanelChoice& choice);

    TivaneCanvasView& m_view;
    TivaneCanvasInspectorHeader* m_header;
    QScrollArea* m_scroll;
    QVBoxLayout* m_detail;
    TivaneCanvasPanelChoice m_choice;
};

} // namespace olbrix
