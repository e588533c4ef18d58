#include "ui/tools/ProbeView.h"

#include "app/probe/ProbeController.h"
#include "app/view/ViewModel.h"
#include "ui/tools/ProbePanel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace olbrix {

ProbeView::ProbeView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setMinimumSize(460, 380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&model, &ViewModel::processesChanged, this, &ProbeView::refreshSources);
}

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
    if (!m_probe)
        return;
    m_panel = new ProbePanel(*m_probe, m_model, this);
    layout()->addWidget(m_panel);
}

void ProbeView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_probe)
        m_probe->stopAll();
}

} // namespace olbrix
