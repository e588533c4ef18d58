/*
 * Lays out two texts beside a switch and passes the switch's click on as `flipped`. Control goes
 * round through the caller: a click raises the signal, and the switch moves when `set` comes back
 * with the new value.
 */
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"

#include "ui/palettes/Native.h"
#include "ui/routing/blocks/RoutingCanvasSwitch.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace olbrix {

RoutingCanvasToggleRow::RoutingCanvasToggleRow(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_switch(new RoutingCanvasSwitch({ 32, 18 }, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 9, 13, 9);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title->setFont(DesignPaint::font(13));
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(WidgetStyle::caption2());
    m_subtitle->setTextFormat(Qt::PlainText);
    PaletteFollow::textColour(*m_subtitle, WidgetStyle::secondary);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take the spare width, which keeps the switch at the right edge.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_subtitle->hide();
    connect(m_switch, &QAbstractButton::clicked, this, &RoutingCanvasToggleRow::flipped);
}

void RoutingCanvasToggleRow::set(const QString& title, const std::optional<QString>& subtitle, bool isOn)
{
    if (m_title->text() != title)
        m_title->setText(title);
    if (m_subtitle->text() != subtitle.value_or(QString()))
        m_subtitle->setText(subtitle.value_or(QString()));
    // Presence decides, not the text: a subtitle that is set but empty still leaves its label
    // shown.
    m_subtitle->setVisible(subtitle.has_value());
    // setChecked doesn't emit `clicked`, so this call raises no `flipped` and can't loop back to
    // the caller.
    m_switch->setChecked(isOn);
}

bool RoutingCanvasToggleRow::isOn() const
{
    return m_switch->isChecked();
}

} // namespace olbrix
