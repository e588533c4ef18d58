#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace olbrix {

class MixFiguresModel;
class MixRunModel;

// The switch that runs or stops the whole mix, with the mix's status line. Main thread.
class EngageSection final : public QWidget {
    Q_OBJECT

public:
    // The parts must outlive the section.
    EngageSection(MixRunModel& run, MixFiguresModel& figures, QWidget* parent = nullptr);
    void sync();

    QCheckBox* engageSwitch() const { return m_switch; }
    QLabel* statusLine() const { return m_status; }
    QLabel* underruns() const { return m_underruns; }

private:
    MixRunModel& m_run;
    MixFiguresModel& m_figures;
    QCheckBox* m_switch = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_underruns = nullptr;
};

} // namespace olbrix
