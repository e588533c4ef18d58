/*
 * Turns presses, drags and arrow keys into `gainChanged` and paints the gain last given to
 * `setGain`. Input does not touch the shown gain, so the thumb moves only once the receiver hands
 * the new value back through `setGain`. Drawing, dragging and keys all work on a position from
 * `TivaneStripsGain`, where 1 is the top of the track and 0 the bottom.
 */
#include "ui/strips/TivaneStripsFader.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsGain.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/FocusRing.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace olbrix {

namespace {
constexpr int kTrackWidth = 20;
constexpr int kFaderHeight = 72;
constexpr int kFaderSpacing = 6;
constexpr int kColumnWidth = 6;
constexpr double kThumbWidth = 18;
// Leaves the thumb 72 − 10 = 62 pixels of travel, the same 62 the drag law divides by; changing
// either height alone would make the thumb drift from the pointer.
constexpr double kThumbHeight = 10;
// One decibel of the scale's 66.
constexpr double kKeyStep = 1.0 / 66.0;
} // namespace

TivaneStripsFader::TivaneStripsFader(const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setFixedSize(kTrackWidth + kFaderSpacing + kColumnWidth, kFaderHeight);
    // Focus comes by Tab and not by click, so dragging the fader does not take the focus from a
    // text field.
    setFocusPolicy(Qt::TabFocus);
}

QRect TivaneStripsFader::trackRect()
{
    return { 0, 0, kTrackWidth, kFaderHeight };
}

void TivaneStripsFader::setGain(float gain)
{
    // NaN never equals itself, so without the second test a NaN gain would repaint on every call.
    // No signal is sent from here, which lets a receiver of `gainChanged` call back without a
    // loop.
    if (gain == m_gain || (std::isnan(gain) && std::isnan(m_gain)))
        return;
    m_gain = gain;
    update();
}

// `dy` is in pixels since the press and grows downwards: from an origin of 0.4, a drag 31 pixels
// up gives 0.4 + 31/62 = 0.9.
void TivaneStripsFader::report(double dy)
{
    if (!m_dragOrigin)
        return;
    emit gainChanged(TivaneStripsGain::gain(TivaneStripsGain::draggedPosition(*m_dragOrigin, dy)));
}

void TivaneStripsFader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !trackRect().contains(event->position().toPoint())) {
        event->ignore(); // the gain column: the strip takes the click
        return;
    }
    // The origin stays fixed for the whole drag, so gains set meanwhile do not add up with the
    // pointer's travel.
    m_dragOrigin = TivaneStripsGain::position(m_gain);
    m_pressY = event->position().y();
    report(0.0);
}

void TivaneStripsFader::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragOrigin) {
        event->ignore();
        return;
    }
    report(event->position().y() - m_pressY);
}

void TivaneStripsFader::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragOrigin) {
        event->ignore();
        return;
    }
    m_dragOrigin.reset();
}

void TivaneStripsFader::keyPressEvent(QKeyEvent* event)
{
    const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_Right;
    const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_Left;
    // Arrow keys are left to the base class during a drag, so the two inputs cannot report
    // competing gains.
    if ((!up && !down) || m_dragOrigin) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Not limited here: a step up from 1.0 passes about 1.015 on to `gain`, which has to accept
    // it.
    const double position = TivaneStripsGain::position(m_gain) + (up ? kKeyStep : -kKeyStep);
    emit gainChanged(TivaneStripsGain::gain(position));
}

void TivaneStripsFader::paintEvent(QPaintEvent*)
{
    using namespace TivaneStripsPaint;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double p = TivaneStripsGain::position(m_gain);
    const double travel = kFaderHeight - kThumbHeight;
    const double centreX = kTrackWidth / 2.0;

    // Groove, and the lit part rising from the bottom to the thumb's middle.
    fillRounded(painter, QRectF(centreX - 1.5, 0, 3, kFaderHeight), 1.5, Tivane::lineSoft);
    // At p = 0.5 the thumb's top is at 31 and its middle at 36, so 72 − 31 − 5 = 36 pixels are
    // lit.
    const double lit = std::max(kFaderHeight - (1 - p) * travel - 5, 2.0);
    fillRounded(painter, QRectF(centreX - 1.5, kFaderHeight - lit, 3, lit), 1.5,
        TivaneStripsLook::withOpacity(m_tint, 0.5));

    // Thumb with its shadow, gradient, centre line and inner border.
    const QRectF thumb(centreX - kThumbWidth / 2, (1 - p) * travel, kThumbWidth, kThumbHeight);
    fillRounded(painter, thumb.translated(0, 1).adjusted(-1, -1, 1, 1), 3, QColor(0, 0, 0, 90));
    QLinearGradient gradient(thumb.topLeft(), thumb.bottomLeft());
    gradient.setColorAt(0, Tivane::dim);
    gradient.setColorAt(1, Tivane::lineSoft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(thumb, 2, 2);
    painter.fillRect(QRectF(thumb.left() + 3, thumb.center().y() - 0.5, kThumbWidth - 6, 1),
        TivaneStripsLook::withOpacity(Tivane::text, 0.5));
    strokeInside(painter, thumb, 2, TivaneStripsLook::withOpacity(Tivane::dim, 0.8), 1.0);

    // Gain column: the fader's position, not a live level.
    const QRectF column(kTrackWidth + kFaderSpacing, 0, kColumnWidth, kFaderHeight);
    fillRounded(painter, column, 1, Tivane::bg);
    // Measured over the full 72 pixels, not the thumb's 62, with one pixel kept at position 0.
    const double filled = std::max(kFaderHeight * p, 1.0);
    fillRounded(painter, QRectF(column.left(), kFaderHeight - filled, kColumnWidth, filled), 1,
        TivaneStripsGain::columnColour(m_gain, m_tint));
    FocusRing::paintIfFocused(painter, *this, 3);
}

} // namespace olbrix
