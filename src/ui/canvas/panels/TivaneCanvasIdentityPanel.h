#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"

class QToolButton;

namespace olbrix {

class TivaneCanvasWideButton;

// The "LOOK" panel above every node's own: a symbol from the offered list (or back to the
// node's own), a photo, or no custom look at all. Each change counts one more look epoch, so
// the board draws the new look. Main thread only.
class TivaneCanvasIdentityPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    TivaneCanvasIdentityPanel(const TivaneCanvasPanelContext& context, QString nodeID, QString defaultGlyph,
        QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    QToolButton* iconButton() const { return m_icon; }
    QToolButton* photoButton() const { return m_photo; }
    // None while the node wears no look of its own.
    TivaneCanvasWideButton* clearButton() const;

private:
    void changed();

    QString m_nodeID;
    QString m_defaultGlyph;
    QToolButton* m_icon;
    QToolButton* m_photo;
    TivaneCanvasWideButton* m_clear;
    QString m_faceSymbol;
};

} // namespace olbrix
