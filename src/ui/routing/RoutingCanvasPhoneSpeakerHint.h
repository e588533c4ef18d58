#pragma once

#include "ui/routing/RoutingCanvasCard.h"

namespace olbrix {

// The dashed advice under the outputs while the mix takes a phone's microphone and no output
// reaches a phone: the phone link carries no sound back, and the two ways that do. It only
// informs; it moves like a card and Tidy puts it back. Never focused, never a drop target.
// Main thread.
class RoutingCanvasPhoneSpeakerHint final : public RoutingCanvasCard {
    Q_OBJECT

public:
    explicit RoutingCanvasPhoneSpeakerHint(const QString& key);

    static QString title();
    static QString help();

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;
};

} // namespace olbrix
