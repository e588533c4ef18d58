#include "ui/tools/ProbeView.h"

#include "app/probe/ProbeController.h"
#include "ui/tools/ProbePanel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace olbrix {

ProbeView::ProbeView(MakeController makeController, ToolSourceLists sources, QWidget* parent)
    : QWidget(parent)
    , m_makeController(std::move(makeController))
    , m_sources(std::move(sources))
{
    setMinimumSize(460, 380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    if (m_probe || !m_makeController)
        return;
    m_probe = m_makeController();
    if (!m_probe)
        return;
    m_panel = new ProbePanel(*m_probe, m_sources, this);
    layout()->addWidget(m_panel);
}

void ProbeView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_probe)
        m_probe->stopAll();
}

} // namespace olbrix
