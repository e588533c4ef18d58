/*
 * Hosts the bench panel in a scroll area and ties the bench controller's life to the window's. The
 * first show event obtains the controller and builds the panel on it; later shows find it and
 * return. Closing stops the bench but keeps both, so this view shown again reuses them.
 */
#include "ui/tools/ProbeView.h"

#include "app/probe/ProbeController.h"
#include "app/view/ViewModel.h"
#include "ui/tools/ProbePanel.h"
#include "ui/widgets/ScrollFit.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace olbrix {

ProbeView::ProbeView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setMinimumSize(460, 380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A larger desktop font makes the bench taller than its window: it scrolls rather than squeezing
    // its texts.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    scrollsControls(*m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll);
    connect(&model, &ViewModel::processesChanged, this, &ProbeView::refreshSources);
}

// The base class deletes child widgets only after m_probe is gone, hence the panel is deleted by
// hand.
ProbeView::~ProbeView()
{
    // The panel observes the controller: it goes first.
    delete m_panel;
    if (m_probe)
        m_probe->stopAll();
}

void ProbeView::refreshSources()
{
    if (m_panel)
        m_panel->refreshSources();
}

void ProbeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_probe)
        return;
    m_probe = m_model.makeProbe();
    // Without a controller the view stays empty, and the next show asks again.
    if (!m_probe)
        return;
    m_panel = new ProbePanel(*m_probe, m_model, m_scroll);
    m_scroll->setWidget(m_panel);
}

void ProbeView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_probe)
        m_probe->stopAll();
}

} // namespace olbrix
