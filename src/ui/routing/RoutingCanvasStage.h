#pragma once

#include "core/AudioDeviceInfo.h"
#include "ui/routing/RoutingCanvasBoard.h"
#include "ui/routing/RoutingCanvasCables.h"
#include "ui/routing/RoutingCanvasFocus.h"
#include "ui/routing/RoutingCanvasLayout.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QGraphicsScene;
class QGraphicsView;
class QToolButton;

namespace olbrix {

struct MixShownParts;
class RoutingCanvasCableLayer;
class RoutingCanvasCaptions;
class RoutingCanvasCard;
class RoutingCanvasTapCatcher;
class RoutingCanvasView;

// The diagram's board: a scrolling, zooming scene of cards (by card key, updated in place) in the
// layout of the root's mode, the cables between them in the diagram mode, and the tier captions.
// It owns the user's card moves and the drop-target highlight; zoom and Tidy float over its
// bottom corners as widgets. It follows the mix, the output devices as published and the root's
// mode, focus and zoom; it changes the mix through nothing of its own. Main thread.
class RoutingCanvasStage final : public QWidget {
    Q_OBJECT

public:
    // `root` and `mix` must outlive the stage; it hands each card the parts that card shows.
    RoutingCanvasStage(RoutingCanvasView& root, const MixShownParts& mix, QWidget* parent = nullptr);

    // Derives everything again from the mix and the devices.
    void rebuild();

    const RoutingCanvasGeometry& geometry() const { return m_geometry; }
    const QList<AudioDeviceInfo>& devices() const { return m_devices; }
    const RoutingCanvasBoard::Offsets& moved() const { return m_moved; }
    QSizeF boardSize() const;
    QList<RoutingCanvasWire> wires() const;
    // The caption layer's opacity: 0.35 while any card has been moved.
    double captionOpacity() const;

    // The card under `key` ("s:", "m:", "d:" and the id; "ph" for the placeholder).
    RoutingCanvasCard* card(const QString& key) const { return m_cards.value(key); }
    QList<QString> cardKeys() const { return m_cards.keys(); }
    // The moved rectangle of the card under `key` (none without such a card).
    std::optional<QRectF> cardRect(const QString& key) const;

    // The mix or device card a drag hovers (a destination id or a device UID); drawn highlighted.
    const std::optional<QString>& dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<QString>& id);

    // The phone-speaker hint while it shows.
    RoutingCanvasCard* phoneHint() const { return m_hint; }

    // Puts every card back on its layout rectangle.
    void tidy();

    QGraphicsView* board() const { return m_board; }
    QGraphicsScene* scene() const { return m_scene; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomResetButton() const { return m_zoomReset; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* tidyButton() const { return m_tidy; }
    QWidget* zoomControls() const { return m_zoomControls; }
    QWidget* tidyControl() const { return m_tidyControl; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncCards();
    // One source's gain or routes changed: its card alone (the cables follow the destination's
    // change that comes with a route).
    void syncSource(const QString& sourceID);
    // One destination changed: its card and the cables, unless the devices it plays through
    // came onto or left the board (then everything).
    void syncDestination(const QString& destinationID);
    void place();
    void applyZoom();
    void sizeCatcher();
    RoutingCanvasCard* makeCard(const QString& key, const QSizeF& size);
    void follow(RoutingCanvasCard* card);
    void retire(RoutingCanvasCard* card);
    void syncHint();
    RoutingCanvasCard* ensureCard(
        const QString& key, const QSizeF& size, const std::optional<RoutingCanvasFocus>& focus);
    void onMoveStarted(const QString& key);
    void onMoveChanged(const QString& key, const QPointF& translation);
    void onMoveEnded(const QString& key);
    void onTapped(const QString& key);

    RoutingCanvasView& m_root;
    const MixShownParts& m_mix;
    QGraphicsScene* m_scene;
    QGraphicsView* m_board;
    RoutingCanvasTapCatcher* m_catcher;
    RoutingCanvasCableLayer* m_cables;
    RoutingCanvasCaptions* m_captions;
    QHash<QString, RoutingCanvasCard*> m_cards;
    // What a tap on each card focuses.
    QHash<QString, std::optional<RoutingCanvasFocus>> m_cardFocus;
    RoutingCanvasGeometry m_geometry;
    QList<AudioDeviceInfo> m_devices;
    RoutingCanvasBoard::Offsets m_moved;
    RoutingCanvasBoard::Offsets m_dragBase;
    std::optional<QString> m_dropTarget;
    RoutingCanvasCard* m_hint = nullptr;
    // The card whose handle a drag started from, while the drag runs, and the cards a rebuild
    // took off the board meanwhile (deleted once it ends).
    std::optional<QString> m_dragging;
    QList<RoutingCanvasCard*> m_retired;

    QWidget* m_controlBand;
    QWidget* m_zoomControls;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomReset;
    QToolButton* m_zoomIn;
    QWidget* m_tidyControl;
    QToolButton* m_tidy;
};

} // namespace olbrix
