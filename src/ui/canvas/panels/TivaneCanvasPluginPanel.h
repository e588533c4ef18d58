#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

#include <QUuid>

namespace olbrix {

class TivaneCanvasRows;
class TivaneCanvasWideButton;

// One insert's panel: its slot, maker and state, and opening its editor, bypassing it, moving it
// up or down the signal order, removing it and adding another after the chain. Main thread only.
class TivaneCanvasPluginPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    TivaneCanvasPluginPanel(
        const TivaneCanvasPanelContext& context, QString destID, QUuid slotID, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasRows* facts() const { return m_facts; }
    TivaneCanvasWideButton* editorButton() const { return m_editor; }
    TivaneCanvasWideButton* bypassButton() const { return m_bypass; }
    TivaneCanvasWideButton* upButton() const { return m_up; }
    TivaneCanvasWideButton* downButton() const { return m_down; }
    TivaneCanvasWideButton* removeButton() const { return m_remove; }
    TivaneCanvasWideButton* addAfterButton() const { return m_addAfter; }

private:
    QString m_destID;
    QUuid m_slotID;
    int m_index = 0;
    TivaneCanvasRows* m_facts;
    TivaneCanvasWideButton* m_editor;
    TivaneCanvasWideButton* m_bypass;
    TivaneCanvasWideButton* m_up;
    TivaneCanvasWideButton* m_down;
    TivaneCanvasWideButton* m_remove;
    TivaneCanvasWideButton* m_addAfter;
};

} // namespace olbrix
