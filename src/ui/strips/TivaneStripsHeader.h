#pragma once

#include "ui/strips/TivaneStripsLayout.h"

#include <QWidget>
#include <array>

class QAbstractButton;

namespace olbrix {

class TivaneStripsChip;
class MixFiguresModel;
class MixOutputsModel;
class MixRunModel;

// The 52-point bar over the strips: the wordmark, the switch between rack and tiers, the PDC chip
// (the largest destination latency, read when the bar is redrawn for a change of the mix's
// destinations or engagement, never on a timer) and the Engage button. The arrangement belongs to
// the screen: the switch reports `layoutChosen`. Main thread.
class TivaneStripsHeader final : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the header.
    // The parts must outlive the header.
    TivaneStripsHeader(MixRunModel& run, const MixOutputsModel& outputs, const MixFiguresModel& figures,
        QWidget* parent = nullptr);

    // Marks the current arrangement in the switch.
    void showLayout(TivaneStripsLayout layout);
    // Re-reads the mix: engagement and the PDC figure.
    void sync();

    QAbstractButton* layoutButton(TivaneStripsLayout layout) const;
    QAbstractButton* engageButton() const { return m_engage; }
    TivaneStripsChip* pdcChip() const { return m_pdc; }

signals:
    void layoutChosen(olbrix::TivaneStripsLayout layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MixRunModel& m_run;
    const MixOutputsModel& m_outputs;
    const MixFiguresModel& m_figures;
    std::array<QAbstractButton*, 2> m_layouts {};
    TivaneStripsChip* m_pdc = nullptr;
    QAbstractButton* m_engage = nullptr;
};

} // namespace olbrix
