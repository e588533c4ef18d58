/*
 * Paints a 3-point band in the tint over a 32-point body with two lines of text. The setter stores
 * its inputs and schedules a repaint, and painting derives the rest from them and the current
 * width. The body colour is settled before the text because the ink is chosen against it.
 */
#include "ui/strips/TivaneStripsNamePlate.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/Contrast.h"

#include <QPainter>
#include <QPainterPath>

namespace olbrix {

namespace {
constexpr int kBand = 3;
constexpr int kBody = 32;
constexpr double kPlateRadius = 10.0;
} // namespace

TivaneStripsNamePlate::TivaneStripsNamePlate(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kBand + kBody);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to the widget beneath, so the plate takes no clicks from the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TivaneStripsNamePlate::set(const QString& name, const QString& sub, const QColor& tint, bool isSelected)
{
    if (name == m_name && sub == m_sub && tint == m_tint && isSelected == m_isSelected)
        return;
    m_name = name;
    m_sub = sub;
    m_tint = tint;
    m_isSelected = isSelected;
    update();
}

void TivaneStripsNamePlate::paintEvent(QPaintEvent*)
{
    using namespace TivaneStripsPaint;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card's rounded foot: the plate sits at the bottom of a card clipped to radius 10.
    QPainterPath clip;
    // The shape starts 10 points above the widget, so its upper corners round off out of sight and
    // the band keeps a straight top. It still ends at the widget's bottom: -10 + 35 + 10 = 35.
    clip.addRoundedRect(
        QRectF(0, -kPlateRadius, width(), height() + kPlateRadius), kPlateRadius, kPlateRadius);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, width(), kBand), m_tint);
    const QRectF body(0, kBand, width(), kBody);
    const QColor plate = m_isSelected ? TivaneStripsLook::withOpacity(m_tint, 0.16) : Tivane::raised;
    painter.fillRect(body, plate);
    // A selected plate is only a 16 % tint, so the ink is chosen against its blend over the raised
    // colour.
    const QColor under = Contrast::shownOver(plate, Tivane::raised);

    const QRectF text = body.adjusted(7, 0, -7, 0);
    painter.setFont(TivaneStripsPaint::font(12, QFont::DemiBold));
    const QFontMetricsF nameMetrics(painter.font());
    painter.setFont(TivaneStripsPaint::font(8.5, QFont::Normal, true));
    const QFontMetricsF subMetrics(painter.font());
    const double total = nameMetrics.height() + 1 + subMetrics.height();
    // Centres both lines as one block: heights of 15 and 11 make 27 with the gap, so top is 3 +
    // (32 - 27) / 2 = 5.5.
    const double top = text.top() + (text.height() - total) / 2.0;

    painter.setFont(TivaneStripsPaint::font(12, QFont::DemiBold));
    painter.setPen(m_isSelected
            ? Tivane::text
            : Contrast::readableOver(TivaneStripsLook::withOpacity(Tivane::text, 0.82), under));
    drawElided(painter, QRectF(text.left(), top, text.width(), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_name);
    painter.setFont(TivaneStripsPaint::font(8.5, QFont::Normal, true));
    painter.setPen(Contrast::readableInk(Tivane::dim, under));
    drawElided(painter,
        QRectF(text.left(), top + nameMetrics.height() + 1, text.width(), subMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_sub);
}

} // namespace olbrix
