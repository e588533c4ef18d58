/*
 * Builds the capture window's content on demand: the constructor sets up only an empty layout and
 * the model connections, and the first show event fetches the controller and puts the panel in a
 * scroll area.
 */
#include "ui/tools/CaptureView.h"

#include "app/capture/CaptureController.h"
#include "app/view/ViewModel.h"
#include "ui/tools/CapturePanel.h"
#include "ui/widgets/ScrollFit.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace olbrix {

CaptureView::CaptureView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setMinimumSize(440, 340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&model, &ViewModel::processesChanged, this, &CaptureView::refreshSources);
    connect(&model, &ViewModel::devicesChanged, this, &CaptureView::refreshSources);
}

void CaptureView::refreshSources()
{
    // The model may signal before the first show; the panel lists the sources itself when it is
    // built.
    if (m_panel)
        m_panel->refreshSources();
}

void CaptureView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events recur on each reopening, but the panel is built once.
    if (m_capture)
        return;
    m_capture = &m_model.capture();
    m_panel = new CapturePanel(*m_capture, m_model);
    // The opened diagnostics and a long error need more height than the window's default: the
    // panel scrolls rather than letting its rows overlap.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("captureScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scrollsControls(*scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the parentless panel.
    scroll->setWidget(m_panel);
    layout()->addWidget(scroll);
}

} // namespace olbrix
