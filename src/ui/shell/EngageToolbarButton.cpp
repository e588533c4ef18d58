#include "ui/shell/EngageToolbarButton.h"

#include "app/chain/MasterChainController.h"
#include "ui/palettes/Tivane.h"
#include "ui/shell/ShellIcons.h"

namespace olbrix {

EngageToolbarButton::EngageToolbarButton(MasterChainController& chain, QWidget* parent)
    : QToolButton(parent)
    , m_chain(chain)
{
    setObjectName(QStringLiteral("engageButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(waveformIcon());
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
    setStyleSheet(engaged
            ? QStringLiteral("QToolButton { color: %1; font-weight: 600; }").arg(Tivane::accent.name())
            : QString());
}

} // namespace olbrix
