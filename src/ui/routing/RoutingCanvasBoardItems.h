#pragma once

#include "ui/routing/RoutingCanvasCables.h"
#include "ui/routing/RoutingCanvasLayout.h"

#include <QGraphicsObject>
#include <QList>

namespace olbrix {

// The parts of the board under the cards. Main thread.

// The whole board, under everything: a tap on it (not on a card) signals `tapped`.
class RoutingCanvasTapCatcher final : public QGraphicsObject {
    Q_OBJECT

public:
    explicit RoutingCanvasTapCatcher(QGraphicsItem* parent = nullptr);
    void setSize(const QSizeF& size);
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

signals:
    void tapped();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QSizeF m_size;
};

// The cables, cold ones under hot ones, each with its end dots.
class RoutingCanvasCableLayer final : public QGraphicsItem {
public:
    explicit RoutingCanvasCableLayer(QGraphicsItem* parent = nullptr);
    void setWires(const QList<RoutingCanvasWire>& wires);
    const QList<RoutingCanvasWire>& wires() const { return m_wires; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QList<RoutingCanvasWire> m_wires;
    QRectF m_bounds;
};

// The tier captions: title over help, faded while any card has been moved.
class RoutingCanvasCaptions final : public QGraphicsItem {
public:
    // The least width of a caption; a longer one is as wide as its words.
    static constexpr double kWidth = 280;
    static double width(const RoutingCanvasTier& tier);

    explicit RoutingCanvasCaptions(QGraphicsItem* parent = nullptr);
    void setTiers(const QList<RoutingCanvasTier>& tiers);
    const QList<RoutingCanvasTier>& tiers() const { return m_tiers; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QList<RoutingCanvasTier> m_tiers;
};

} // namespace olbrix
