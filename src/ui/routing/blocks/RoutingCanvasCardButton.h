#pragma once

#include <QGraphicsObject>
#include <QSizeF>
#include <functional>

namespace olbrix {

// A pressable area on a card (a mute button, a slot row, a text button): drawn by the card's
// `paint` function, it calls `pressed` on a release inside it while enabled. Its press never
// moves or taps the card under it. Main thread.
class RoutingCanvasCardButton final : public QGraphicsObject {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, bool enabled)>;

    RoutingCanvasCardButton(const QSizeF& size, Painter paint, QGraphicsItem* parent = nullptr);

    void setSize(const QSizeF& size);
    // Called from the release; `click()` calls it as a user's press would.
    void setPressed(std::function<void()> pressed) { m_pressed = std::move(pressed); }
    void setPaint(Painter paint) { m_paint = std::move(paint); }
    void click();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QSizeF m_size;
    Painter m_paint;
    std::function<void()> m_pressed;
};

} // namespace olbrix
