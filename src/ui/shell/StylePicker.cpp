#include "ui/shell/StylePicker.h"

#include "app/shell/ViewStyleSettings.h"
#include "ui/symbols/Symbols.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace olbrix {

StylePicker::StylePicker(ViewStyleSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_left(new QToolButton(this))
    , m_right(new QToolButton(this))
{
    setObjectName(QStringLiteral("stylePicker"));
    setAccessibleName(QStringLiteral("View"));
    setToolTip(QStringLiteral("A/B this pair — the audio is identical in both"));
    setStyleSheet(QStringLiteral(
        "QToolButton { padding: 3px 14px; border: 1px solid palette(mid);"
        " background: palette(button); color: palette(button-text); }"
        " QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, slot] :
        { std::pair { m_left, StylePair::Slot::a }, std::pair { m_right, StylePair::Slot::b } }) {
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setMinimumWidth(84);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, slot = slot] {
            m_settings.setCurrentStyle(m_settings.pair().at(slot));
            sync(); // a click on the checked segment must not uncheck it
        });
    }
    connect(&m_settings, &ViewStyleSettings::currentStyleChanged, this, &StylePicker::sync);
    connect(&m_settings, &ViewStyleSettings::pairChanged, this, &StylePicker::sync);
    sync();
}

QToolButton* StylePicker::segment(StylePair::Slot slot) const
{
    return slot == StylePair::Slot::a ? m_left : m_right;
}

void StylePicker::sync()
{
    const StylePair pair = m_settings.pair();
    const ViewStyle current = m_settings.currentStyle();
    for (StylePair::Slot slot : { StylePair::Slot::a, StylePair::Slot::b }) {
        QToolButton* button = segment(slot);
        const QSignalBlocker blocker(button);
        button->setText(title(pair.at(slot)));
        const bool checked = current == pair.at(slot);
        button->setIcon(Symbols::icon(systemImage(pair.at(slot)),
            palette().color(checked ? QPalette::HighlightedText : QPalette::ButtonText), 16));
        button->setToolTip(blurb(pair.at(slot)));
        button->setChecked(current == pair.at(slot));
    }
}

} // namespace olbrix
