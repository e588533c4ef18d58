/*
 * Stacks a tool's button above its list of choices and passes their clicks on together with the
 * tool's id. The handlers read that id from the stored tool at the click, so they are connected
 * once and follow whatever set stored last.
 */
#include "ui/canvas/rail/TivaneCanvasToolView.h"

#include "ui/canvas/rail/TivaneCanvasChoiceList.h"
#include "ui/canvas/rail/TivaneCanvasRailButtons.h"

#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasToolView::TivaneCanvasToolView(QWidget* parent)
    : QWidget(parent)
    , m_row(new TivaneCanvasToolButton(this))
    , m_list(new TivaneCanvasChoiceList(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_row);
    column->addWidget(m_list);
    m_list->hide();
    connect(m_row, &QAbstractButton::clicked, this, [this] { emit rowClicked(m_tool.id); });
    connect(m_list, &TivaneCanvasChoiceList::choiceClicked, this,
        [this](const QString& choiceID) { emit choiceClicked(m_tool.id, choiceID); });
}

void TivaneCanvasToolView::set(const TivaneCanvasTool& tool, const QColor& tint, bool expanded, bool railOpen)
{
    m_tool = tool;
    // The tool's id is also the object name; an unchanged one is not set again.
    if (objectName() != tool.id)
        setObjectName(tool.id);
    m_row->set(tool, tint, expanded, railOpen);
    m_list->set(tool.choices, tint);
    m_list->setVisible(expanded);
}

} // namespace olbrix
