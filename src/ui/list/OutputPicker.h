#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace olbrix {

class MixOutputsModel;
class ViewModel;

// One destination's output switches, one per visible output device (kept by device id), and the
// line that says how the destination plays. Main thread.
class OutputPicker final : public QWidget {
    Q_OBJECT

public:
    // `model` gives the output devices; it and `outputs` must outlive the picker.
    OutputPicker(
        ViewModel& model, MixOutputsModel& outputs, QString destinationID, QWidget* parent = nullptr);
    void sync();

    QCheckBox* outputSwitch(std::uint32_t deviceID) const;
    QLabel* summary() const { return m_summary; }

private:
    void flip(const QString& uid, bool on);

    ViewModel& m_model;
    MixOutputsModel& m_outputs;
    QString m_destinationID;
    QVBoxLayout* m_switches = nullptr;
    std::map<std::uint32_t, QWidget*> m_rows;
    QLabel* m_summary = nullptr;
};

} // namespace olbrix
