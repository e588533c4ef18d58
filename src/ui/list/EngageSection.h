#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace olbrix {

class ListModel;

// The switch that runs or stops the whole mix, with the mix's status line. Main thread.
class EngageSection final : public QWidget {
    Q_OBJECT

public:
    explicit EngageSection(ListModel& model, QWidget* parent = nullptr);
    void sync();

    QCheckBox* engageSwitch() const { return m_switch; }
    QLabel* statusLine() const { return m_status; }

private:
    ListModel& m_model;
    QCheckBox* m_switch = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace olbrix
