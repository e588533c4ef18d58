#pragma once

#include "ui/routing/RoutingCanvasCard.h"

#include <QStringList>

class QGraphicsSceneDragDropEvent;

namespace olbrix {

class RoutingCanvasStage;

// A card that handles dropped over it act on (mix and device cards): any text drag highlights it
// through the stage's drop target; what a drop does, and whether it is accepted, is the card's.
// Main thread.
class RoutingCanvasDropCard : public RoutingCanvasCard {
    Q_OBJECT

public:
    // `targetID` is what the stage's drop target names for this card (destination id or UID).
    RoutingCanvasDropCard(
        RoutingCanvasStage& stage, const QString& key, QString targetID, const QSizeF& size);

protected:
    // Acts on the dropped texts; answers whether the drop is accepted.
    virtual bool drop(const QStringList& texts) = 0;

    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

    RoutingCanvasStage& stage() const { return m_stage; }
    const QString& targetID() const { return m_targetID; }

private:
    // Clears the highlight only while it is still this card's: another card may hold it already.
    void release();

    RoutingCanvasStage& m_stage;
    QString m_targetID;
};

} // namespace olbrix
