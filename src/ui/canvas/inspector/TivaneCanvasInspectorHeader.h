#pragma once

#include <QColor>
#include <QWidget>

namespace olbrix {

class ElidedLabel;
class TivaneCanvasSymbolButton;
struct TivaneCanvasNode;

// The top of the inspector: the selected node's mark in a tile of its tint, its title and kind,
// and a close button that clears the selection; "—", "Nothing selected" and "Click a node"
// without one, and no close button. Main thread only.
class TivaneCanvasInspectorHeader final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasInspectorHeader(QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const TivaneCanvasNode* node);

    QString mark() const;
    QColor markColour() const;
    QColor tileBorder() const;
    QString title() const;
    QString kindLabel() const;
    TivaneCanvasSymbolButton* closeButton() const { return m_close; }

signals:
    void closeClicked();

private:
    class MarkTile;

    MarkTile* m_tile;
    ElidedLabel* m_title;
    ElidedLabel* m_kind;
    TivaneCanvasSymbolButton* m_close;
};

} // namespace olbrix
