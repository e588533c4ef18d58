#pragma once

#include "app/chain/MixDestination.h"
#include "ui/routing/RoutingCanvasDropCard.h"

#include <QList>
#include <optional>

class QMenu;

namespace olbrix {

struct MixShownParts;
class RoutingCanvasCardButton;
class RoutingCanvasHandle;
class RoutingCanvasPill;
class RoutingCanvasView;

// A mix (Main or a send) on the board: its kind and feeder count, its engine's latency, its
// first three inserts with a menu each (or a row that adds one), its outputs as a pill whose menu
// toggles devices, and a handle dragged onto a device to add it. Source handles dropped on it
// route those sources here. Shows the copy of the mix the stage last gave it; acts only through
// the mix controller and the root (plug-in picker, focus). Main thread.
class RoutingCanvasMixCard final : public RoutingCanvasDropCard {
    Q_OBJECT

public:
    // `mix` must outlive the card.
    RoutingCanvasMixCard(RoutingCanvasView& root, RoutingCanvasStage& stage, const MixShownParts& mix,
        const QString& key, const QSizeF& size);
    ~RoutingCanvasMixCard() override;

    void set(const MixDestination& destination);
    const MixDestination& destination() const { return m_destination; }

    QString subtitle() const;
    // In milliseconds; 0 before the mix's engine first ran.
    double latencyMs() const;
    int slotRowCount() const;
    std::optional<QString> moreText() const;

    RoutingCanvasPill* pill() const { return m_pill; }
    RoutingCanvasHandle* handle() const override { return m_handle; }
    RoutingCanvasCardButton* addRow() const { return m_addRow; }
    RoutingCanvasCardButton* moreRow() const { return m_moreRow; }
    RoutingCanvasCardButton* slotRow(int row) const { return m_slotRows.value(row); }
    // The menu of a listed slot, filled as when it opens.
    QMenu* slotMenu(int row);

protected:
    bool drop(const QStringList& texts) override;
    void paintContent(QPainter& painter, const QRectF& rect) override;

private:
    void fillOutputMenu(QMenu* menu);
    void fillSlotMenu(int index);
    void openSlotMenu(int row);
    void placeRows();

    RoutingCanvasView& m_root;
    const MixShownParts& m_mix;
    MixDestination m_destination;
    RoutingCanvasPill* m_pill;
    RoutingCanvasHandle* m_handle;
    RoutingCanvasCardButton* m_addRow;
    RoutingCanvasCardButton* m_moreRow;
    QList<RoutingCanvasCardButton*> m_slotRows;
    QMenu* m_slotMenu;
};

} // namespace olbrix
