#pragma once

#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class MixModel;
class TivaneCanvasView;

// One of the inspector's panels: built once for a node, then told after every render to read
// the mix and the view again and update its widgets in place. Widgets are synced with their
// signals blocked, so only a user's edit writes to the mix. Main thread only.
class TivaneCanvasPanel : public QWidget {
    Q_OBJECT

public:
    // `view` must outlive the panel.
    explicit TivaneCanvasPanel(TivaneCanvasView& view, QWidget* parent = nullptr);

    // Reads everything again; `choice` is this render's (an output may have become the clock).
    virtual void sync(const TivaneCanvasPanelChoice& choice) = 0;

    // The one text shown instead of the body when what the panel edits is gone; empty otherwise.
    QString goneText() const;

protected:
    TivaneCanvasView& view() const { return m_view; }
    MixModel& chain() const;
    // The panel's items, 18 points apart (or `spacing`).
    QVBoxLayout* body() const { return m_body; }
    void setBodySpacing(int spacing);
    // Shows `text` alone in place of the body; an empty text shows the body.
    void setGone(const QString& text);

private:
    TivaneCanvasView& m_view;
    QWidget* m_bodyWidget;
    QVBoxLayout* m_body;
    QLabel* m_gone;
};

} // namespace olbrix
