#pragma once

#include "ui/canvas/rail/TivaneCanvasTools.h"

#include <QWidget>

namespace olbrix {

class TivaneCanvasChoiceList;
class TivaneCanvasToolButton;

// One tool of the rail: its row, and under it its list while expanded. Main thread only.
class TivaneCanvasToolView final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasToolView(QWidget* parent = nullptr);

    // Touches only what changed; the list follows the choices even while closed.
    void set(const TivaneCanvasTool& tool, const QColor& tint, bool expanded, bool railOpen);
    // As last set.
    const TivaneCanvasTool& tool() const { return m_tool; }

    TivaneCanvasToolButton* row() const { return m_row; }
    TivaneCanvasChoiceList* list() const { return m_list; }

signals:
    void rowClicked(const QString& toolID);
    void choiceClicked(const QString& toolID, const QString& choiceID);

private:
    TivaneCanvasTool m_tool;
    TivaneCanvasToolButton* m_row;
    TivaneCanvasChoiceList* m_list;
};

} // namespace olbrix
