#pragma once

#include "ui/routing/RoutingCanvasCard.h"

class QMenu;

namespace olbrix {

class MixSourcesModel;
class RoutingCanvasView;

// The dashed card in the source row while the mix has no source: a press opens its menu, which
// adds the system mix (and focuses it), an application or an input device. It never moves, is
// never focused and takes no drop. Main thread.
class RoutingCanvasEmptySourceCard final : public RoutingCanvasCard {
    Q_OBJECT

public:
    RoutingCanvasEmptySourceCard(
        RoutingCanvasView& root, MixSourcesModel& sources, const QString& key, const QSizeF& size);
    ~RoutingCanvasEmptySourceCard() override;

    // The menu, filled as when it opens.
    QMenu* menu();
    void openMenu();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void fillMenu();

    RoutingCanvasView& m_root;
    MixSourcesModel& m_sources;
    QMenu* m_menu;
};

} // namespace olbrix
