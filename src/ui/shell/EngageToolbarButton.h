#pragma once

#include <QToolButton>

namespace olbrix {

class MasterChainController;

// The toolbar's engage button: "Engage" with the "waveform.circle" symbol while idle, "Engaged"
// with "waveform.circle.fill" in the accent green while the mix runs, the mix's status line as its
// tooltip. Follows the mix live. Main thread only.
class EngageToolbarButton final : public QToolButton {
    Q_OBJECT

public:
    explicit EngageToolbarButton(MasterChainController& chain, QWidget* parent = nullptr);

    // Shows the mix's state, its symbol in the window's label colour (see PairMenu::syncSymbol).
    void sync();

protected:
    void changeEvent(QEvent* event) override;

private:
    MasterChainController& m_chain;
};

} // namespace olbrix
