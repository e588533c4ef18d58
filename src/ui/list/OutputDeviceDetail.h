#pragma once

#include "core/AudioDeviceInfo.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace olbrix {

class MixOutputsModel;

// A selected output device: its rate and UID, and the switch that lets Main play to it. Main thread.
class OutputDeviceDetail final : public QWidget {
    Q_OBJECT

public:
    // `outputs` must outlive the detail.
    OutputDeviceDetail(MixOutputsModel& outputs, const AudioDeviceInfo& device, QWidget* parent = nullptr);
    // The inventory's current record of the device.
    void sync(const AudioDeviceInfo& device);

    QLabel* sampleRate() const { return m_rate; }
    QLabel* uid() const { return m_uid; }
    QCheckBox* sendMainSwitch() const { return m_sendMain; }

private:
    MixOutputsModel& m_outputs;
    AudioDeviceInfo m_device;
    QLabel* m_rate = nullptr;
    QLabel* m_uid = nullptr;
    QCheckBox* m_sendMain = nullptr;
};

} // namespace olbrix
