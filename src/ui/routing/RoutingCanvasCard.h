#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace olbrix {

class RoutingCanvasHandle;

// One card on the diagram's board, custom-painted, at its (moved) layout rectangle and updated in
// place by its card key ("s:", "m:" or "d:" and the id). It moves with our own threshold: a press
// that travels 8 board points starts a move (whatever the zoom), a shorter one is a tap. Child
// items (its controls) take their own presses. The generic face is a badge, a title and a
// subtitle; the card kinds draw more over `paintContent`. Main thread.
class RoutingCanvasCard : public QGraphicsObject {
    Q_OBJECT

public:
    static constexpr double kDragThreshold = 8;
    // The card kinds' inset from the edges and their badge's side, in board points.
    static constexpr double kPad = 12;
    static constexpr double kBadge = 28;

    RoutingCanvasCard(QString key, const QSizeF& size, QGraphicsItem* parent = nullptr);

    const QString& key() const { return m_key; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);

    // The chrome's states; each repaints only on a change.
    void setSelected(bool selected);
    void setHighlighted(bool highlighted);
    void setDashed(bool dashed);
    bool isCardSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    bool isDashed() const { return m_dashed; }
    // Whether the card can be moved (the placeholder cannot).
    void setMovable(bool movable) { m_movable = movable; }

    // The generic face.
    void setFace(const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint);
    const QString& title() const { return m_title; }
    // The connector a drag starts from, for the cards that carry one.
    virtual RoutingCanvasHandle* handle() const { return nullptr; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    // A move began, went on (by `translation` board points since the press), ended.
    void moveStarted(const QString& key);
    void moveChanged(const QString& key, const QPointF& translation);
    void moveEnded(const QString& key);
    // A press and release that did not move the card.
    void tapped(const QString& key);

protected:
    // Draws the face inside `rect` (the card at the origin), over the chrome.
    virtual void paintContent(QPainter& painter, const QRectF& rect);
    // The card kinds' heading: the badge at the top left, the title and under it the subtitle,
    // elided where their column ends at `right`.
    static void paintHeading(QPainter& painter, const QString& symbol, const QColor& tint,
        const QString& title, const QString& subtitle, double right);

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString m_key;
    QSizeF m_size;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_dashed = false;
    bool m_movable = true;
    bool m_moving = false;
    QPointF m_pressAt;
    QString m_title;
    QString m_subtitle;
    QString m_symbol;
    QColor m_tint;
};

} // namespace olbrix
