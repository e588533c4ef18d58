#pragma once

#include <QGraphicsObject>
#include <QString>

namespace olbrix {

// The round connector a card wears on its bottom edge: 14 points, centred on its position (place
// it on the edge and it straddles it). Orange while nothing is connected. A drag that starts on it
// carries `payload` as plain text; the cards it is dropped on decide what it means. Main thread.
class RoutingCanvasHandle final : public QGraphicsObject {
    Q_OBJECT

public:
    static constexpr double kSize = 14;

    explicit RoutingCanvasHandle(QGraphicsItem* parent = nullptr);

    void set(const QString& payload, bool isConnected, const QString& hint);
    const QString& payload() const { return m_payload; }
    bool isConnected() const { return m_isConnected; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    // Before and after the drag's own event loop.
    void dragStarted();
    void dragFinished(Qt::DropAction action);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString m_payload;
    bool m_isConnected = false;
};

} // namespace olbrix
