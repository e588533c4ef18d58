#pragma once

#include <QGraphicsObject>
#include <QString>

class QMenu;

namespace olbrix {

// A card's choice as a menu button 30 points tall: an arrow, the choice and a chevron; orange
// while nothing is chosen. A click pops its menu up below it, at the point the view maps it to,
// so it opens in the right place at any zoom. Fill the menu on `aboutToOpen`. Main thread.
class RoutingCanvasPill final : public QGraphicsObject {
    Q_OBJECT

public:
    static constexpr double kHeight = 30;

    RoutingCanvasPill(double width, QGraphicsItem* parent = nullptr);
    ~RoutingCanvasPill() override;

    void set(const QString& label, bool isSet);
    void setWidth(double width);
    const QString& label() const { return m_label; }
    bool isSet() const { return m_isSet; }
    QMenu* menu() const { return m_menu; }

    // Pops the menu up below the pill in the first view showing it.
    void openMenu();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void aboutToOpen(QMenu* menu);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    double m_width;
    QString m_label;
    bool m_isSet = false;
    QMenu* m_menu;
};

} // namespace olbrix
