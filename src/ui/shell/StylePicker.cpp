/*
 * Offers the two styles of the stored pair as a pair of joined buttons and writes the clicked one
 * into the shared settings. The buttons hold no state that counts: a click, either settings signal
 * and a change of the window's palette end in the same refresh, which sets both segments again
 * from the settings. That refresh can run at any time and as often as needed.
 */
#include "ui/shell/StylePicker.h"

#include "app/shell/ViewStyleSettings.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WindowPaletteWatch.h"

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
        // The slot is captured, not its style, so a click picks whatever the pair holds at that
        // moment, even after the pair has changed.
        connect(button, &QToolButton::clicked, this, [this, slot = slot] {
            m_settings.setCurrentStyle(m_settings.pair().at(slot));
            sync(); // a click on the checked segment must not uncheck it
        });
    }
    connect(&m_settings, &ViewStyleSettings::currentStyleChanged, this, &StylePicker::sync);
    connect(&m_settings, &ViewStyleSettings::pairChanged, this, &StylePicker::sync);
    sync();
    new WindowPaletteWatch(*this, [this] { sync(); }); // the dark styles bring their own colours
}

QToolButton* StylePicker::segment(StylePair::Slot slot) const
{
    return slot == StylePair::Slot::a ? m_left : m_right;
}

QString StylePicker::styleSheetFor(const QPalette& palette)
{
    // Colours spelled out, not palette(…): a style sheet reads those once, when it is applied.
    const QColor checkedText = palette.color(QPalette::HighlightedText);
    // The colours go in by QColor::name(), which writes #rrggbb and so drops any alpha. The
    // checked fill is the highlight colour passed through Contrast together with the text that
    // lies on it.
    return QStringLiteral(
        "QToolButton { padding: 3px 14px; border: 1px solid %1; background: %2; color: %3; }"
        " QToolButton:checked { background: %4; color: %5; }")
        .arg(palette.color(QPalette::Mid).name(), palette.color(QPalette::Button).name(),
            palette.color(QPalette::ButtonText).name(),
            Contrast::readableFill(palette.color(QPalette::Highlight), checkedText).name(),
            checkedText.name());
}

void StylePicker::sync()
{
    // Before the picker sits in a window, window() returns the picker itself, so this also works
    // for one without a parent.
    const QPalette colours = PaletteFollow::active(*window());
    const QString sheet = styleSheetFor(colours);
    if (sheet != styleSheet()) // setting it again would repolish for nothing
        setStyleSheet(sheet);
    const StylePair pair = m_settings.pair();
    const ViewStyle current = m_settings.currentStyle();
    for (StylePair::Slot slot : { StylePair::Slot::a, StylePair::Slot::b }) {
        QToolButton* button = segment(slot);
        // setChecked() emits toggled() when the state changes; blocked, a refresh stays silent to
        // listeners.
        const QSignalBlocker blocker(button);
        button->setText(title(pair.at(slot)));
        // Each segment is compared by itself, so nothing here forces exactly one to be checked.
        const bool checked = current == pair.at(slot);
        button->setIcon(Symbols::icon(systemImage(pair.at(slot)),
            colours.color(checked ? QPalette::HighlightedText : QPalette::ButtonText), 16));
        button->setToolTip(blurb(pair.at(slot)));
        button->setChecked(current == pair.at(slot));
    }
}

} // namespace olbrix
