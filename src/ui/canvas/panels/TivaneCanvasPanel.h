#pragma once

#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;
struct TivaneCanvasPanelContext;

// One of the inspector's panels: built once for a node, then told after every render to read
// the mix and the canvas again and update its widgets in place. Widgets are synced with their
// signals blocked, so only a user's edit writes to the mix. Main thread only.
class TivaneCanvasPanel : public QWidget {
    Q_OBJECT

public:
    // `context` must outlive the panel.
    explicit TivaneCanvasPanel(const TivaneCanvasPanelContext& context, QWidget* parent = nullptr);

    // Reads everything again; `choice` is this render's (an output may have become the clock).
    virtual void sync(const TivaneCanvasPanelChoice& choice) = 0;

    // The one text shown instead of the body when what the panel edits is gone; empty otherwise.
    QString goneText() const;

protected:
    const TivaneCanvasPanelContext& canvas() const { return m_context; }
    // The parts of the mix a panel shows, as the canvas hands them out.
    MixSourcesModel& sources() const;
    MixOutputsModel& outputs() const;
    MixInsertsModel& inserts() const;
    MixFiguresModel& figures() const;
    MixRunModel& run() const;
    // The panel's items, 18 points apart (or `spacing`).
    QVBoxLayout* body() const { return m_body; }
    void setBodySpacing(int spacing);
    // Shows `text` alone in place of the body; an empty text shows the body.
    void setGone(const QString& text);

private:
    const TivaneCanvasPanelContext& m_context;
    QWidget* m_bodyWidget;
    QVBoxLayout* m_body;
    QLabel* m_gone;
};

} // namespace olbrix
