#pragma once

#include <QToolButton>

namespace olbrix {

class MixOutputsModel;
class MixRunModel;

// The toolbar's engage button: "Engage" with the "waveform.circle" symbol while idle, "Engaged"
// with "waveform.circle.fill" in the accent green while the mix runs (in amber while it plays
// nowhere), the mix's status line as its tooltip. Follows the mix live. Main thread only.
class EngageToolbarButton final : public QToolButton {
    Q_OBJECT

public:
    // Both must outlive the button.
    EngageToolbarButton(MixRunModel& run, const MixOutputsModel& outputs, QWidget* parent = nullptr);

private:
    // Shows the mix's state in the label colour of the window the button sits in, as that changes.
    void sync();

    MixRunModel& m_run;
    const MixOutputsModel& m_outputs;
};

} // namespace olbrix
