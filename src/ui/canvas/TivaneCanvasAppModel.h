#pragma once

#include "ui/canvas/TivaneCanvasModel.h"

namespace olbrix {

class AppModel;

// The canvas's model in the running program: the application model, and a plug-in catalogue
// model per picker presentation. Main thread only.
class TivaneCanvasAppModel final : public TivaneCanvasModel {
    Q_OBJECT

public:
    // `model` must outlive this.
    explicit TivaneCanvasAppModel(AppModel& model);

    DeviceInventory& deviceInventory() override;
    ProcessInventory& processInventory() override;
    MasterChainController& chain() override;
    CaptureController& capture() override;
    CaptureController* loadedCapture() override;
    std::unique_ptr<PickerCatalog> makePluginCatalog() override;
    QList<AudioProcessInfo> railProcesses() override;
    QString displayName(const AudioProcessInfo& process) override;

private:
    AppModel& m_model;
};

} // namespace olbrix
