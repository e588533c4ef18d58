#pragma once

#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"
#include "ui/canvas/board/TivaneCanvasBoardPainter.h"
#include "ui/canvas/board/TivaneCanvasEmptyState.h"
#include "ui/canvas/board/TivaneCanvasPatching.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"
#include "ui/widgets/PaintCache.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHelpEvent;
class QNativeGestureEvent;

namespace olbrix {

struct TivaneCanvasState;
class TivaneCanvasZoomControls;

// The canvas's drawing area: the graph's wires, wire controls and node tiles on a dot grid,
// in a world the user pans by dragging empty board and zooms with a pinch or the zoom controls.
// Nodes are dragged by their tiles; a drag from a port dot onto another node patches a route
// or an output, and again undoes it. Painted in one pass with one transform, because the
// graph is rebuilt on every render, into a kept picture: a repaint it did not ask for (a sheet
// over it closing, its window turning inactive) copies the picture. Reads and writes the
// root's state; every change to the mix goes through `Actions`. Main thread only.
class TivaneCanvasBoard final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const TivaneCanvasPatching::Action&)> patch;
        std::function<void(const TivaneCanvasGraph::Link::Disconnect&)> disconnect;
        std::function<void(const QString& destinationID)> requestPlugin;
        std::function<void()> addSystemMix;
        std::function<void(std::uint32_t processObjectID)> addApp;
    };

    // `state` is the root's and must outlive the board.
    TivaneCanvasBoard(TivaneCanvasState& state, Actions actions, QWidget* parent = nullptr);
    ~TivaneCanvasBoard() override;

    // Every render: the new graph, whether the mix runs, and for an empty mix the applications
    // its panel offers. Fits again when the nodes or the layout's direction changed, or the
    // root asked for it.
    void render(TivaneCanvasGraph graph, bool engaged, bool isEmpty,
        const std::vector<TivaneCanvasEmptyState::App>& apps = {});

    const TivaneCanvasGraph& graph() const { return m_graph; }
    bool isEngaged() const { return m_engaged; }
    TivaneCanvasBoardGeometry::View view() const;
    // Fits the graph's bounds to the board (the percentage button does this too).
    void fit();
    void stepZoom(double step);
    // The room the graph (and the empty mix's panel) needs to read, as the last fit found it.
    QSize minimumSizeHint() const override;

    TivaneCanvasZoomControls* zoomControls() const { return m_zoomControls; }
    // Shown only while the mix is empty.
    TivaneCanvasEmptyState* emptyState() const { return m_emptyState; }
    // The patch drag under way: dragged node and pointer, in world points.
    std::optional<std::pair<QString, QPointF>> link() const;
    // The board as drawn now (tests keep it as a picture).
    QImage image();
    // How a node's face is drawn this render.
    TivaneCanvasTileLook look(const QString& nodeID) const { return m_looks.value(nodeID); }

    // Board point ↔ world point under the current view.
    QPointF toBoard(QPointF world) const;
    QPointF toWorld(QPointF board) const;

signals:
    // The root's state was written: the selection, the dragged positions, or zoom and pan.
    void selectionChanged();
    void movedChanged();
    void viewChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ask(const QSizeF& room);
    // A repaint of its own: what it shows changed, all of it or in `rect`.
    void redraw();
    void redraw(const QRect& rect);
    void paintBoard(QPainter& painter) const;

    enum class Target { board, tile, port, insert, disconnect };
    struct Hit {
        Target target = Target::board;
        QString nodeID;
        std::size_t link = 0;
    };
    struct Press {
        Hit hit;
        QPointF board;
        QPointF world;
        // A node's position when its drag began; the pan when a pan began.
        QPointF origin;
        bool moving = false;
    };
    struct Magnify {
        TivaneCanvasBoardGeometry::View base;
        QPointF anchor;
        double magnification = 1;
        bool recognised = false;
    };

    Hit hitTest(QPointF world) const;
    // On the node's tile or port, or with `titles` on its text lines.
    std::optional<Hit> hitNode(const TivaneCanvasNode& node, QPointF world, bool titles) const;
    // The selected node first, then the others from the top.
    std::optional<Hit> hitNodes(QPointF world, bool titles) const;
    // A wire's insert or disconnect control, the last drawn first.
    std::optional<Hit> hitChip(QPointF world) const;
    std::optional<TivaneCanvasWireGeometry::Chip> chipFor(std::size_t link) const;
    void readLooks();
    void setView(const TivaneCanvasBoardGeometry::View& view);
    void placeOverlays();
    // A world rectangle on the board, rounded outwards.
    QRect boardRect(const QRectF& world) const;
    void selectNodeAt(const QString& id, QPointF position);
    void finishLink(const QString& fromID, QPointF world);
    void nativeGesture(QNativeGestureEvent* event);
    bool toolTip(QHelpEvent* event);

    TivaneCanvasState& m_state;
    Actions m_actions;
    TivaneCanvasGraph m_graph;
    std::vector<TivaneCanvasGraph::Link> m_links;
    QHash<QString, TivaneCanvasTileLook> m_looks;
    bool m_engaged = false;
    // The selection the last render drew: another one repaints the whole board.
    std::optional<QString> m_renderedSelection;
    QString m_fitKey;
    std::optional<int> m_fitToken;
    std::optional<TivaneCanvasLayout> m_fitLayout;
    bool m_shown = false;
    std::optional<Press> m_press;
    std::optional<std::pair<QString, QPointF>> m_link;
    std::optional<Magnify> m_magnify;
    TivaneCanvasZoomControls* m_zoomControls;
    TivaneCanvasEmptyState* m_emptyState;
    // Where the empty mix's panel goes, beside the fitted graph.
    QRect m_panel;
    QSize m_asked;
    PaintCache m_picture;
};

} // namespace olbrix
