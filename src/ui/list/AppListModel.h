#pragma once

#include "ui/list/ListModel.h"

#include <memory>

namespace olbrix {

class AppModel;
class CaptureController;

// The list view's model in the running program: the application model, its capture controller
// as the recorder and a plug-in catalogue model per picker presentation. Main thread only.
class AppListModel final : public ListModel {
public:
    // `model` must outlive this.
    explicit AppListModel(AppModel& model);
    ~AppListModel() override;

    DeviceInventory& deviceInventory() override;
    ProcessInventory& processInventory() override;
    MasterChainController& chain() override;
    ListRecorder* capture() override;
    std::unique_ptr<PickerCatalog> makePluginCatalog() override;
    QList<AudioProcessInfo> railProcesses() override;
    QString displayName(const AudioProcessInfo& process) override;
    QList<AudioDeviceInfo> inputDevices() override;
    QList<AudioDeviceInfo> outputDevices() override;

private:
    AppModel& m_model;
    std::unique_ptr<ListRecorder> m_recorder;
};

} // namespace olbrix
