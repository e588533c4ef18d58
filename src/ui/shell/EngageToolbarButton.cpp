#include "ui/shell/EngageToolbarButton.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/view/PresenceText.h"
#include "ui/palettes/Tivane.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WindowPaletteWatch.h"

#include <QStyle>

namespace olbrix {

EngageToolbarButton::EngageToolbarButton(MixRunModel& run, const MixOutputsModel& outputs, QWidget* parent)
    : QToolButton(parent)
    , m_run(run)
    , m_outputs(outputs)
{
    setObjectName(QStringLiteral("engageButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_run.isEngaged())
            m_run.disengage();
        else
            m_run.engage();
    });
    connect(&m_run, &MixRunModel::isEngagedChanged, this, &EngageToolbarButton::sync);
    connect(&m_run, &MixRunModel::statusLineChanged, this, &EngageToolbarButton::sync);
    // An output unplugged or back while engaged says nothing on the status line of itself.
    connect(&m_outputs, &MixOutputsModel::presenceChanged, this, &EngageToolbarButton::sync);
    sync();
    new WindowPaletteWatch(*this, [this, polishing = false]() mutable {
        // The dark styles bring their own colours. The style sheet fixed the palette the button was
        // first polished with, whose hover and press fill would stay the light desktop's (a white
        // plate under white text): it takes the window's and is polished again with it. Between
        // parents (the toolbar takes it in) it has no window but itself to follow; polishing
        // tells the watch of its own change.
        if (isWindow() || polishing)
            return;
        polishing = true;
        style()->unpolish(this);
        OwnPalette::replace(*this, window()->palette());
        style()->polish(this);
        sync();
        polishing = false;
    });
}

void EngageToolbarButton::sync()
{
    const PresenceText::EngageState state = PresenceText::engageState(m_run, m_outputs);
    const bool engaged = state != PresenceText::EngageState::idle;
    const QPalette colours = PaletteFollow::active(*window());
    const QColor label = colours.color(QPalette::WindowText);
    // The engaged green as the dark styles have it (their warning amber while nothing is heard);
    // on a light toolbar a darker shade of it.
    const QColor tint = state == PresenceText::EngageState::nowhere ? Tivane::warn : Tivane::accent;
    const QColor green = Contrast::readableInk(
        Contrast::readableInk(tint, colours.color(QPalette::Window)), colours.color(QPalette::Button));
    setText(PresenceText::engageLabel(m_run, m_outputs));
    setToolTip(m_run.statusLine());
    setIcon(
        Symbols::icon(engaged ? QStringLiteral("waveform.circle.fill") : QStringLiteral("waveform.circle"),
            engaged ? green : label, 18));
    // The colour spelled out both ways: once a style sheet has been set, clearing it leaves the
    // palette of the moment it was first polished, not the window's.
    const QString sheet = engaged
        ? QStringLiteral("QToolButton { color: %1; font-weight: 600; }").arg(green.name())
        : QStringLiteral("QToolButton { color: %1; }").arg(label.name());
    // A style sheet set again still repolishes for nothing.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

} // namespace olbrix
