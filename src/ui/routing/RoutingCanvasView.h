#pragma once

#include "app/chain/MixShownParts.h"
#include "ui/routing/RoutingCanvasFocus.h"
#include "ui/routing/RoutingCanvasMode.h"
#include "ui/routing/inspector/RoutingCanvasInspectorContext.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace olbrix {

class PluginPickerSheet;
class PluginSheetHost;
class RoutingCanvasStage;
class RoutingCanvasStatusBar;
class RoutingCanvasToolbar;
class ViewModel;

// The routing diagram, the "routing" style of the main window's detail area: the toolbar, the
// board, the inspector column while something is focused, and the status bar. Owns the diagram's
// view state — mode, focus, zoom, the picker's target and the gains muting saved — from fixed
// initial values for as long as it lives (nothing is stored); the focus follows the model's
// selection. Parts read the state here and change it only through these setters, which signal
// real changes. Main thread only.
class RoutingCanvasView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInspectorWidth = 322;

    // `model` must outlive the view.
    explicit RoutingCanvasView(ViewModel& model, QWidget* parent = nullptr);
    ~RoutingCanvasView() override;

    ViewModel& model() const { return m_model; }

    RoutingCanvasMode mode() const { return m_mode; }
    void setMode(RoutingCanvasMode mode);
    // None hides the inspector.
    const std::optional<RoutingCanvasFocus>& focus() const { return m_focus; }
    void setFocusTo(const std::optional<RoutingCanvasFocus>& focus);
    // "New Send…": adds a send, focuses it and puts the keyboard in its name field.
    void newSend();
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // Opens the plug-in picker for the destination; a pick adds the effect there and closes it.
    void requestPlugin(const QString& destinationID);
    std::optional<RoutingCanvasPluginTarget> pluginTarget() const;
    PluginPickerSheet* pluginSheet() const;

    // Sets the focus from the sidebar's selection (always to something).
    void syncFocus();

    RoutingCanvasToolbar* toolbar() const { return m_toolbar; }
    RoutingCanvasStage* stage() const { return m_stage; }
    RoutingCanvasStatusBar* statusBar() const { return m_statusBar; }
    // The column beside the board, shown while something is focused, exactly 322 wide, and the
    // empty layout inside it where the inspector goes.
    QWidget* inspector() const { return m_inspector; }
    QVBoxLayout* inspectorSlot() const { return m_inspectorSlot; }

signals:
    void modeChanged(olbrix::RoutingCanvasMode mode);
    void focusChanged();
    void zoomChanged(double zoom);
    void pluginTargetChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ViewModel& m_model;
    MixShownParts m_mix;
    RoutingCanvasMode m_mode = RoutingCanvasMode::diagram;
    std::optional<RoutingCanvasFocus> m_focus;
    RoutingCanvasInspectorContext m_inspectorContext;
    double m_zoom = 1.0;
    PluginSheetHost* m_plugins;
    bool m_shown = false;

    RoutingCanvasToolbar* m_toolbar = nullptr;
    RoutingCanvasStage* m_stage = nullptr;
    QWidget* m_inspectorDivider = nullptr;
    QWidget* m_inspector = nullptr;
    QVBoxLayout* m_inspectorSlot = nullptr;
    RoutingCanvasStatusBar* m_statusBar = nullptr;
};

} // namespace olbrix
