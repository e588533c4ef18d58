#pragma once

#include "app/capture/CaptureController.h"
#include "app/chain/MixShownParts.h"
#include "app/shell/ChannelSelection.h"
#include "core/SourceKind.h"
#include "ui/canvas/TivaneCanvasState.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QShortcut;
class QTimer;
class QVBoxLayout;

namespace olbrix {

class PluginPickerSheet;
class PluginSheetHost;
class TivaneCanvasBoard;
class TivaneCanvasHeader;
class TivaneCanvasInspector;
class TivaneCanvasStatusStrip;
class TivaneCanvasToolRail;
class ViewModel;

// The canvas style of the main window, and the style a first launch shows: the whole mix as a
// graph of nodes and wires on a board, between a tool rail and an inspector, under a header and
// over a status strip. Holds the one state its parts share, builds the graph afresh on every
// render (one per burst of changes), follows the window's selection, presents the plug-in
// picker and handles the keys Space (engage), Ctrl+R (record), Ctrl+T (tidy) and
// Delete or Backspace (remove the selected source or send) while its board has the focus, which
// it takes whenever it is shown. Main thread only.
class TivaneCanvasView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInspectorWidth = 290;

    // `model` must outlive the view; the canvas follows its selection.
    explicit TivaneCanvasView(ViewModel& model, QWidget* parent = nullptr);
    ~TivaneCanvasView() override;

    // What the parts read; valid after a render (the view renders once when built). The model
    // is for what there is (applications, devices); the mix's parts are handed out at build.
    ViewModel& model() { return m_model; }
    const TivaneCanvasState& state() const { return m_state; }
    const ChannelSelection& selection() const { return m_selection; }
    const TivaneCanvasGraph& graph() const { return m_graph; }
    // The capture controller this render reads: the run's one once capture is armed here, else
    // the one something else made, else none.
    CaptureController* capture() const { return m_capture; }
    SourceKind recordSource() const;
    // What the inspector's panels are given.
    const TivaneCanvasPanelContext& panelContext() const { return m_panelContext; }
    // The selected bus's, rack's or plug-in's destination; Main otherwise.
    QString focusDestID() const;

    // Actions the keys run, and the header, rail and inspector with them.
    void toggleEngage();
    void toggleRecord();
    void tidy();
    void deleteSelection();
    void armCapture();
    // Opens the plug-in picker for the destination.
    void requestPlugin(const QString& destinationID);
    void setSelectedID(const std::optional<QString>& id);
    void setLayout(TivaneCanvasLayout layout);
    // After a node's look changed: the next render reads the looks again.
    void bumpLookEpoch();
    // Changes the rail's part of the state and renders again.
    void setRailState(bool paletteOpen, QSet<QString> openGroups, std::optional<QString> openTool);

    // One render after the current burst of changes; `renderNow` does it at once (tests).
    void scheduleRender();
    void renderNow();

    TivaneCanvasBoard* board() const { return m_board; }
    TivaneCanvasHeader* header() const { return m_header; }
    TivaneCanvasToolRail* toolRail() const { return m_rail; }
    TivaneCanvasInspector* inspector() const { return m_inspector; }
    TivaneCanvasStatusStrip* statusStrip() const { return m_strip; }
    // Where the header, the tool rail, the inspector's content and the status strip go.
    QVBoxLayout* headerSlot() const { return m_headerSlot; }
    QVBoxLayout* railSlot() const { return m_railSlot; }
    QVBoxLayout* inspectorSlot() const { return m_inspectorSlot; }
    QWidget* inspectorColumn() const { return m_inspectorColumn; }
    QVBoxLayout* statusSlot() const { return m_statusSlot; }
    PluginPickerSheet* pluginSheet() const;

signals:
    // A render finished: parts read `graph()`, `state()` and `capture()` again.
    void rendered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderWhenShown();
    TivaneCanvasGraph buildGraph();
    void watchChain();
    void watchCapture(CaptureController& capture);
    void selectFromSidebar();
    void followSelection(const ChannelSelection& selection);
    void addShortcut(const QKeySequence& key, void (TivaneCanvasView::*action)());

    ViewModel& m_model;
    MixShownParts m_mix;
    ChannelSelection m_selection;
    TivaneCanvasState m_state;
    TivaneCanvasGraph m_graph;
    CaptureController* m_capture = nullptr;
    TivaneCanvasPanelContext m_panelContext;
    QPointer<CaptureController> m_watchedCapture;
    bool m_watchingChain = false;
    QTimer* m_renderTimer;
    // A render was due while the canvas was not on screen.
    bool m_stale = false;
    PluginSheetHost* m_plugins;
    TivaneCanvasBoard* m_board = nullptr;
    TivaneCanvasHeader* m_header = nullptr;
    TivaneCanvasToolRail* m_rail = nullptr;
    TivaneCanvasInspector* m_inspector = nullptr;
    TivaneCanvasStatusStrip* m_strip = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    QVBoxLayout* m_railSlot = nullptr;
    QVBoxLayout* m_inspectorSlot = nullptr;
    QWidget* m_inspectorColumn = nullptr;
    QVBoxLayout* m_statusSlot = nullptr;
};

} // namespace olbrix
