#pragma once

#include <QColor>
#include <QGraphicsObject>

namespace olbrix {

// The diagram's vertical linear gain fader (0 to 2, unity at mid travel), a card's control: a
// column 26 points wide and `height` tall. A press or drag moves the thumb's centre to the pointer
// and reports the gain there; the fader shows only the gain it is given. Main thread.
class RoutingCanvasFader final : public QGraphicsObject {
    Q_OBJECT

public:
    static constexpr double kWidth = 26;

    RoutingCanvasFader(
        double height, double thumbHeight, const QColor& tint, QGraphicsItem* parent = nullptr);

    float gain() const { return m_gain; }
    void setGain(float gain);
    void setHeight(double height);
    void setTint(const QColor& tint);
    double height() const { return m_height; }
    // The top of the thumb as drawn (tests).
    double thumbTop() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    // On every press and every move of a drag.
    void changed(float gain);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    double m_height;
    double m_thumbHeight;
    QColor m_tint;
    float m_gain = 1.0f;
};

} // namespace olbrix
