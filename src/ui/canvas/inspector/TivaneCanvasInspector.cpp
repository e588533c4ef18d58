#include "ui/canvas/inspector/TivaneCanvasInspector.h"

#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/blocks/TivaneCanvasHairline.h"
#include "ui/canvas/blocks/TivaneCanvasScroll.h"
#include "ui/canvas/inspector/TivaneCanvasInspectorHeader.h"
#include "ui/canvas/panels/TivaneCanvasPanels.h"
#include "ui/widgets/ScrollFit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasInspector::TivaneCanvasInspector(TivaneCanvasView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_header(new TivaneCanvasInspectorHeader(this))
    , m_scroll(new QScrollArea(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(new TivaneCanvasHairline(false, this));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("canvasInspectorDetail"));
    m_detail = new QVBoxLayout(content);
    m_detail->setContentsMargins(16, 14, 16, 14);
    m_detail->setSpacing(18);
    // Panels take the column's whole width and sit at its top.
    m_detail->setAlignment(Qt::AlignTop);
    TivaneCanvasScroll::setUp(*m_scroll, content);
    keepScrollContentFitted(*m_scroll);
    // A bar that comes and goes narrows the column after its wrapped texts were measured, which
    // then cuts them: the inspector's bar stays.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(m_scroll, 1);

    connect(m_header, &TivaneCanvasInspectorHeader::closeClicked, this,
        [this] { m_view.setSelectedID(std::nullopt); });
    connect(&m_view, &TivaneCanvasView::rendered, this, &TivaneCanvasInspector::sync);
}

void TivaneCanvasInspector::sync()
{
    const TivaneCanvasGraph& graph = m_view.graph();
    const TivaneCanvasNode* node = graph.node(m_view.state().selectedID);
    m_header->set(node);
    showPanels(TivaneCanvasPanelChoice::forNode(graph, node));
}

// Another node or kind: the column starts empty and gets its new panels; the same node keeps
// them. Either way the panels then read the mix again.
void TivaneCanvasInspector::showPanels(const TivaneCanvasPanelChoice& choice)
{
    if (!m_built || !choice.samePanels(m_choice)) {
        while (QLayoutItem* item = m_detail->takeAt(0)) {
            if (QWidget* panel = item->widget()) {
                panel->hide();
                panel->deleteLater();
            }
            delete item;
        }
        m_scroll->verticalScrollBar()->setValue(0);
        m_panels = TivaneCanvasPanels::make(m_view.panelContext(), choice);
        // Shown now, not when the layout next gets round to it: a render may be read at once.
        for (TivaneCanvasPanel* panel : m_panels) {
            m_detail->addWidget(panel);
            panel->show();
        }
        m_built = true;
    }
    m_choice = choice;
    for (TivaneCanvasPanel* panel : m_panels)
        panel->sync(choice);
}

} // namespace olbrix
