#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;

// The look of the diagram's cards: rounded background, inner border and shadow.
namespace olbrix::RoutingCanvasChrome {

inline constexpr double kRadius = 13;

struct Border {
    QColor colour;
    double width = 1.1;
    bool dashed = false;
    friend bool operator==(const Border&, const Border&) = default;
};

struct Shadow {
    double opacity = 0.08;
    double radius = 7;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// Highlighted (a drag is over the card) wins over selected; neither: the primary colour at 0.22.
Border border(bool selected, bool highlighted, bool dashed, const QPalette& palette);
// Selected cards cast a deeper shadow; the highlight does not change it.
Shadow shadow(bool selected);

// The card's shadow (offset 2 down), background and border around `rect`.
void paint(QPainter& painter, const QRectF& rect, bool selected, bool highlighted, bool dashed,
    const QPalette& palette);
// A soft black shadow of a rounded rectangle, offset `dy` down.
void paintShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const Shadow& shadow, double dy);

} // namespace olbrix::RoutingCanvasChrome
