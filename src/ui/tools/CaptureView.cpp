#include "ui/tools/CaptureView.h"

#include "app/capture/CaptureController.h"
#include "ui/tools/CapturePanel.h"

#include <QVBoxLayout>

namespace olbrix {

CaptureView::CaptureView(Capture capture, ToolSourceLists sources, QWidget* parent)
    : QWidget(parent)
    , m_captureProvider(std::move(capture))
    , m_sources(std::move(sources))
{
    setMinimumSize(440, 340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CaptureView::refreshSources()
{
    if (m_panel)
        m_panel->refreshSources();
}

void CaptureView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_capture || !m_captureProvider)
        return;
    m_capture = &m_captureProvider();
    m_panel = new CapturePanel(*m_capture, m_sources, this);
    layout()->addWidget(m_panel);
}

} // namespace olbrix
