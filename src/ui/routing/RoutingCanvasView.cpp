/*
 * Builds the routing screen around one set of mix parts and holds the mode, focus and zoom that
 * the parts read back. A sidebar selection passes through syncFocus to setFocusTo, which shows or
 * hides the inspector column and emits focusChanged, on which the inspector refreshes. The setters
 * return early on an equal value, so a listener that sets the same value again ends there.
 * Selection changes count from the first show on.
 */
#include "ui/routing/RoutingCanvasView.h"

#include "app/chain/MasterChainModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/routing/RoutingCanvasFocusRule.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasStatusBar.h"
#include "ui/routing/RoutingCanvasToolbar.h"
#include "ui/routing/inspector/RoutingCanvasInspector.h"
#include "ui/routing/inspector/RoutingCanvasMixPage.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/PluginSheetHost.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace olbrix {

// The inspector context is built from m_mix and m_focus, so the class must keep declaring both
// before it: members are initialised in declaration order.
RoutingCanvasView::RoutingCanvasView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_mix(model.chain().shown())
    , m_inspectorContext {
        .model = model,
        .mix = m_mix,
        .focus = m_focus,
        .setFocus = [this](const std::optional<RoutingCanvasFocus>& focus) { setFocusTo(focus); },
        .requestPlugin = [this](const QString& destinationID) { requestPlugin(destinationID); },
    }
    , m_plugins(new PluginSheetHost(model, this))
{
    connect(m_plugins, &PluginSheetHost::changed, this, &RoutingCanvasView::pluginTargetChanged);
    FocusSafety::setFocusHome(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new RoutingCanvasToolbar(*this, m_mix.sources, m_mix.outputs, m_mix.run, this);
    column->addWidget(m_toolbar);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    m_stage = new RoutingCanvasStage(*this, m_mix, this);
    middle->addWidget(m_stage, 1);
    m_inspectorDivider = new Divider(Qt::Vertical, this);
    middle->addWidget(m_inspectorDivider);
    m_inspector = new QWidget(this);
    m_inspector->setFixedWidth(kInspectorWidth);
    m_inspectorSlot = new QVBoxLayout(m_inspector);
    m_inspectorSlot->setContentsMargins(0, 0, 0, 0);
    m_inspectorSlot->setSpacing(0);
    auto* inspector = new RoutingCanvasInspector(m_inspectorContext, m_inspector);
    connect(this, &RoutingCanvasView::focusChanged, inspector, &RoutingCanvasInspector::refresh);
    m_inspectorSlot->addWidget(inspector);
    middle->addWidget(m_inspector);
    column->addLayout(middle, 1);

    column->addWidget(new Divider(Qt::Horizontal, this));
    m_statusBar
        = new RoutingCanvasStatusBar(model, m_mix.sources, m_mix.outputs, m_mix.run, m_mix.figures, this);
    column->addWidget(m_statusBar);

    // m_focus starts empty and setFocusTo returns early for an equal value, so the column has to
    // be hidden here to match it.
    m_inspectorDivider->hide();
    m_inspector->hide();
    // Before the first show a selection change is ignored; showEvent then reads whatever is
    // selected.
    connect(&m_model, &ViewModel::selectionChanged, this, [this] {
        if (m_shown)
            syncFocus();
    });
}

RoutingCanvasView::~RoutingCanvasView() = default;

// Syncs on the first show only. m_shown is never cleared, so hiding and showing again keeps the
// focus, and selection changes made while hidden are still followed.
void RoutingCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    syncFocus();
}

void RoutingCanvasView::setMode(RoutingCanvasMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void RoutingCanvasView::setFocusTo(const std::optional<RoutingCanvasFocus>& focus)
{
    if (focus == m_focus)
        return;
    // State and visibility come before the signal, so a slot that calls focus() gets the new
    // value.
    m_focus = focus;
    m_inspectorDivider->setVisible(focus.has_value());
    m_inspector->setVisible(focus.has_value());
    emit focusChanged();
}

void RoutingCanvasView::newSend()
{
    m_mix.outputs.addSend();
    // Read after the add; the last entry is taken as the new send.
    const auto sends = m_mix.outputs.sends();
    if (sends.empty())
        return;
    // A changed focus makes the column visible and runs the inspector's refresh before this
    // returns, so the page can be asked for its name field next.
    setFocusTo(RoutingCanvasFocus::mix(sends.back().id));
    // The ellipsis promises something to fill in: the new send's name, selected to type over.
    const auto* inspector = m_inspector->findChild<RoutingCanvasInspector*>();
    // Null here leaves the send focused and the keyboard where it was.
    RoutingCanvasMixPage* page = inspector ? inspector->mixPage() : nullptr;
    if (page && page->nameField()) {
        page->nameField()->setFocus(Qt::OtherFocusReason);
        page->nameField()->selectAll();
    }
}

void RoutingCanvasView::setZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit zoomChanged(zoom);
}

void RoutingCanvasView::syncFocus()
{
    setFocusTo(routingCanvasSyncFocus(m_model.selection(), m_mix.sources.channels(), m_model.devices()));
}

void RoutingCanvasView::requestPlugin(const QString& destinationID)
{
    m_plugins->open(destinationID);
}

std::optional<RoutingCanvasPluginTarget> RoutingCanvasView::pluginTarget() const
{
    // An open sheet is what makes the target count; without one the host's target isn't read.
    if (!m_plugins->sheet())
        return std::nullopt;
    return RoutingCanvasPluginTarget { m_plugins->target() };
}

PluginPickerSheet* RoutingCanvasView::pluginSheet() const
{
    return m_plugins->sheet();
}

} // namespace olbrix
