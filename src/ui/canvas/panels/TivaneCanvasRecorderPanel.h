#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

namespace olbrix {

class TivaneCanvasNote;
class TivaneCanvasRows;
class TivaneCanvasWideButton;

// The recorder node's panel: whether a take runs and for how long, recording the sidebar's
// source (an output or the system mix records the system mix) or stopping, revealing the last
// take, and the capture's status line. Main thread only.
class TivaneCanvasRecorderPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    explicit TivaneCanvasRecorderPanel(const TivaneCanvasPanelContext& context, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasRows* facts() const { return m_facts; }
    TivaneCanvasWideButton* recordButton() const { return m_record; }
    // None while there is no last recording, or no status line.
    TivaneCanvasWideButton* revealButton() const;
    TivaneCanvasNote* statusNote() const;

private:
    TivaneCanvasRows* m_facts;
    TivaneCanvasWideButton* m_record;
    TivaneCanvasWideButton* m_reveal;
    TivaneCanvasNote* m_status;
};

} // namespace olbrix
