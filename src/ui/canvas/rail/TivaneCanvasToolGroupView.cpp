/*
 * Shows one group of the rail as a column: header, tools, then the hint. set is called with the
 * whole group each time; it reuses a tool's view by id, creates the ones that are new, puts them
 * in order and drops the rest. The open and closed states are passed in and not decided here:
 * clicks on the header, a tool or a choice go out as signals, and the result comes back through
 * the next set.
 */
#include "ui/canvas/rail/TivaneCanvasToolGroupView.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/rail/TivaneCanvasRailButtons.h"
#include "ui/canvas/rail/TivaneCanvasToolView.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"

#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasToolGroupView::TivaneCanvasToolGroupView(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_header(new TivaneCanvasGroupButton(this))
    , m_hint(new QLabel(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(3);
    m_column->addWidget(m_header);
    m_column->addWidget(m_hint);
    m_hint->setFont(TivaneCanvasFont::system(10));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(8, 0, 8, 4);
    // The design's #55555F, lightened as far as it needs to read on the rail.
    OwnPalette::setColour(*m_hint, QPalette::WindowText,
        Contrast::readableInk(QColor(0x55, 0x55, 0x5F), TivaneCanvasPalette::rail));
    // The id is read at the click, so the signal names the group from the latest set.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit headerClicked(m_group.id); });
}

void TivaneCanvasToolGroupView::set(
    const TivaneCanvasToolGroup& group, bool groupOpen, bool railOpen, const std::optional<QString>& openTool)
{
    m_group = group;
    if (objectName() != group.id)
        setObjectName(group.id);
    m_header->set(group.id, group.tint, groupOpen, railOpen);

    QSet<QString> present;
    for (std::size_t i = 0; i < group.tools.size(); ++i) {
        const TivaneCanvasTool& tool = group.tools[i];
        // Tool ids must be unique within a group: a repeated id would find the first tool's view
        // and overwrite it.
        present.insert(tool.id);
        TivaneCanvasToolView* view = m_tools.value(tool.id);
        if (!view) {
            view = new TivaneCanvasToolView(this);
            m_tools.insert(tool.id, view);
            connect(view, &TivaneCanvasToolView::rowClicked, this, &TivaneCanvasToolGroupView::toolClicked);
            connect(
                view, &TivaneCanvasToolView::choiceClicked, this, &TivaneCanvasToolGroupView::choiceClicked);
        }
        // Only the open rail shows a tool's list.
        view->set(tool, group.tint, railOpen && openTool == tool.id, railOpen);
        // Slot 0 is the header, so tool i belongs in slot i + 1. Each insertion pushes the hint
        // down: with three tools they fill 1 to 3 and the hint ends in 4.
        if (m_column->indexOf(view) != int(i) + 1) {
            m_column->removeWidget(view);
            m_column->insertWidget(int(i) + 1, view);
        }
        // Views of a closed group are updated and then hidden, so they are kept for when it opens
        // again.
        view->setVisible(groupOpen);
    }
    for (auto it = m_tools.begin(); it != m_tools.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        // Not deleted at once, since this may run while the view is still emitting one of its
        // signals.
        it.value()->deleteLater();
        m_column->removeWidget(it.value());
        it = m_tools.erase(it);
    }
    if (m_hint->text() != group.hint)
        m_hint->setText(group.hint);
    // The hint needs the open rail too, as its wrapped text would not fit the narrow one.
    m_hint->setVisible(groupOpen && railOpen);
}

} // namespace olbrix
