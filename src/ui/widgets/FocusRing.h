#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;
class QWidget;

// The keyboard focus ring of the dark styles' custom-drawn controls: a one-point accent line just
// inside the control's edge. Main thread.
namespace olbrix::FocusRing {

void paint(QPainter& painter, const QRectF& rect, qreal radius);
// Round the whole of `widget`, when it has the focus.
void paintIfFocused(QPainter& painter, const QWidget& widget, qreal radius);

} // namespace olbrix::FocusRing
