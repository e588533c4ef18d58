/*
 * Paints a small button whose on or off look comes from m_isOn, a flag separate from Qt's checked
 * state. A click does not change that flag here, so the owner has to call setOn for the look to
 * follow. The width mode given at construction decides both the size constraints and the size
 * hints.
 */
#include "ui/strips/TivaneStripsTinyButton.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/KeyboardButton.h"

#include <QEvent>
#include <QPainter>

namespace olbrix {

namespace {
constexpr int kTinyHeight = 17;
constexpr int kNarrow = 26;
constexpr double kTinyRadius = 3.0;
} // namespace

TivaneStripsTinyButton::TivaneStripsTinyButton(
    const QString& title, const QColor& tint, bool wide, QWidget* parent)
    : QAbstractButton(parent)
    , m_tint(tint)
    , m_wide(wide)
{
    setText(title);
    KeyboardButton::setUp(*this, kTinyRadius);
    if (wide) {
        setMinimumHeight(kTinyHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedSize(kNarrow, kTinyHeight);
    }
}

void TivaneStripsTinyButton::setOn(bool on)
{
    // Repeated calls with the same state cost no repaint.
    if (on == m_isOn)
        return;
    m_isOn = on;
    update();
}

QSize TivaneStripsTinyButton::sizeHint() const
{
    return { m_wide ? 60 : kNarrow, kTinyHeight };
}

QSize TivaneStripsTinyButton::minimumSizeHint() const
{
    // A wide button asks for 60 but may shrink to 17, so several can share a tight row; a narrow
    // one has no slack.
    return { m_wide ? 17 : kNarrow, kTinyHeight };
}

void TivaneStripsTinyButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void TivaneStripsTinyButton::paintEvent(QPaintEvent*)
{
    using namespace TivaneStripsPaint;
    QPainter painter(this);
    // Disabled (a plug-in is loading) it is drawn at half opacity.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF box(rect());
    fillRounded(painter, box, kTinyRadius, m_isOn ? m_tint : Tivane::bg);
    strokeInside(painter, box, kTinyRadius, m_isOn ? m_tint : Tivane::line, 1.0);
    painter.setFont(TivaneStripsPaint::font(8.5, QFont::DemiBold, true));
    painter.setPen(m_isOn ? Tivane::bg : Tivane::dim);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace olbrix
