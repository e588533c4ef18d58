#include "ui/shell/EngageToolbarButton.h"

#include "app/chain/MasterChainController.h"
#include "ui/palettes/Tivane.h"
#include "ui/symbols/Symbols.h"

#include <QEvent>

namespace olbrix {

EngageToolbarButton::EngageToolbarButton(MasterChainController& chain, QWidget* parent)
    : QToolButton(parent)
    , m_chain(chain)
{
    setObjectName(QStringLiteral("engageButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_chain.isEngaged())
            m_chain.disengage();
        else
            m_chain.engage();
    });
    connect(&m_chain, &MasterChainController::isEngagedChanged, this, &EngageToolbarButton::sync);
    connect(&m_chain, &MasterChainController::statusLineChanged, this, &EngageToolbarButton::sync);
    sync();
}

void EngageToolbarButton::sync()
{
    const bool engaged = m_chain.isEngaged();
    setText(engaged ? QStringLiteral("Engaged") : QStringLiteral("Engage"));
    setToolTip(m_chain.statusLine());
    setIcon(
        Symbols::icon(engaged ? QStringLiteral("waveform.circle.fill") : QStringLiteral("waveform.circle"),
            engaged ? Tivane::accent : window()->palette().color(QPalette::WindowText), 18));
    const QString sheet = engaged
        ? QStringLiteral("QToolButton { color: %1; font-weight: 600; }").arg(Tivane::accent.name())
        : QString();
    // A style sheet set again still repolishes and changes the palette, which calls here again.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void EngageToolbarButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        sync();
}

} // namespace olbrix
