#include "ui/routing/RoutingCanvasView.h"

#include "app/chain/MasterChainController.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "ui/routing/RoutingCanvasFocusRule.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasStatusBar.h"
#include "ui/routing/RoutingCanvasToolbar.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace olbrix {

RoutingCanvasView::RoutingCanvasView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new RoutingCanvasToolbar(*this, this);
    column->addWidget(m_toolbar);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    m_stage = new RoutingCanvasStage(*this, this);
    middle->addWidget(m_stage, 1);
    m_inspectorDivider = new Divider(Qt::Vertical, this);
    middle->addWidget(m_inspectorDivider);
    m_inspector = new QWidget(this);
    m_inspector->setFixedWidth(kInspectorWidth);
    m_inspectorSlot = new QVBoxLayout(m_inspector);
    m_inspectorSlot->setContentsMargins(0, 0, 0, 0);
    m_inspectorSlot->setSpacing(0);
    middle->addWidget(m_inspector);
    column->addLayout(middle, 1);

    column->addWidget(new Divider(Qt::Horizontal, this));
    m_statusBar = new RoutingCanvasStatusBar(model, this);
    column->addWidget(m_statusBar);

    m_inspectorDivider->hide();
    m_inspector->hide();
    connect(&m_model, &ViewModel::selectionChanged, this, [this] {
        if (m_shown)
            syncFocus();
    });
}

RoutingCanvasView::~RoutingCanvasView()
{
    blockSignals(true);
    closeSheet();
}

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
    m_focus = focus;
    m_inspectorDivider->setVisible(focus.has_value());
    m_inspector->setVisible(focus.has_value());
    emit focusChanged();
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
    setFocusTo(routingCanvasSyncFocus(m_model.selection(), m_model.chain().channels(), m_model.devices()));
}

void RoutingCanvasView::requestPlugin(const QString& destinationID)
{
    if (m_sheet)
        return;
    m_pluginTarget = RoutingCanvasPluginTarget { destinationID };
    // One catalogue per presentation: every opening scans afresh.
    m_sheet = new PluginPickerSheet(
        m_model.makePluginCatalog(),
        [this, destinationID](const AudioUnitDescriptor& descriptor) {
            m_model.chain().addPlugin(descriptor, destinationID);
            closeSheet();
        },
        this);
    connect(m_sheet, &QDialog::finished, this, &RoutingCanvasView::closeSheet);
    emit pluginTargetChanged();
    m_sheet->open();
}

void RoutingCanvasView::closeSheet()
{
    const bool had = m_pluginTarget.has_value();
    m_pluginTarget.reset();
    if (m_sheet) {
        PluginPickerSheet* sheet = m_sheet;
        m_sheet = nullptr;
        sheet->disconnect(this);
        sheet->hide();
        sheet->deleteLater(); // the pick came from inside it
    }
    if (had)
        emit pluginTargetChanged();
}

} // namespace olbrix
