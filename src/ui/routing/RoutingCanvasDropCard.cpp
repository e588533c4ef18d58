/*
 * Turns Qt's drag events into the stage's drop target and a call to drop(). Entering with text
 * claims the target, leaving or dropping gives it up, and what the text says matters only at the
 * drop itself.
 */
#include "ui/routing/RoutingCanvasDropCard.h"

#include "ui/routing/RoutingCanvasDrop.h"
#include "ui/routing/RoutingCanvasStage.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <utility>

namespace olbrix {

RoutingCanvasDropCard::RoutingCanvasDropCard(
    RoutingCanvasStage& stage, const QString& key, QString targetID, const QSizeF& size)
    : RoutingCanvasCard(key, size)
    , m_stage(stage)
    , m_targetID(std::move(targetID))
{
    setAcceptDrops(true);
}

void RoutingCanvasDropCard::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_stage.setDropTarget(m_targetID);
}

void RoutingCanvasDropCard::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Each move checks only that there is text; the highlight set on entry is left alone.
    event->setAccepted(event->mimeData() && event->mimeData()->hasText());
}

void RoutingCanvasDropCard::dragLeaveEvent(QGraphicsSceneDragDropEvent*)
{
    release();
}

void RoutingCanvasDropCard::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // Qt sends no leave after a drop.
    release();
    // The highlight is already cleared here, so anything drop() redraws does not see this card as
    // the target.
    if (drop(RoutingCanvasDrop::texts(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RoutingCanvasDropCard::release()
{
    if (m_stage.dropTarget() == m_targetID)
        m_stage.setDropTarget(std::nullopt);
}

} // namespace olbrix
