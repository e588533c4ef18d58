#pragma once

#include <QToolButton>

namespace olbrix {

class MasterChainController;

// The toolbar's engage button: "Engage" while idle, "Engaged" in the accent green while the mix
// runs, the mix's status line as its tooltip. Follows the mix live. Main thread only.
class EngageToolbarButton final : public QToolButton {
    Q_OBJECT

public:
    explicit EngageToolbarButton(MasterChainController& chain, QWidget* parent = nullptr);

private:
    void sync();

    MasterChainController& m_chain;
};

} // namespace olbrix
