#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"
#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"

#include <QWidget>
#include <vector>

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
    // The panels shown, top to bottom: the look panel (for a node) and the kind's panel.
    const std::vector<TivaneCanvasPanel*>& panels() const { return m_panels; }
    // The panel of the node's kind (or the off-graph panel) as `Panel`; none when it is another.
    template <class Panel> Panel* panel() const
    {
        return m_panels.empty() ? nullptr : qobject_cast<Panel*>(m_panels.back());
    }

private:
    void sync();
    void showPanels(const TivaneCanvasPanelChoice& choice);

    TivaneCanvasView& m_view;
    TivaneCanvasInspectorHeader* m_header;
    QScrollArea* m_scroll;
    QVBoxLayout* m_detail;
    TivaneCanvasPanelChoice m_choice;
    std::vector<TivaneCanvasPanel*> m_panels;
    bool m_built = false;
};

} // namespace olbrix
