#pragma once

#include "app/view/ViewModel.h"

#include <memory>

namespace olbrix {

class AppModel;

// The views' model in the running program: the application model's inventories, lists and
// controllers, its capture controller as the recorder, a bench controller over its capture
// permission and a plug-in catalogue model per picker presentation. The main window keeps one
// (its selection is the window's); the tool windows share the run's. Main thread only.
class AppViewModel final : public ViewModel {
    Q_OBJECT

public:
    // `model` must outlive this.
    explicit AppViewModel(AppModel& model, QObject* parent = nullptr);
    ~AppViewModel() override;

    QList<AudioDeviceInfo> devices() override;
    std::optional<std::uint32_t> defaultOutputID() override;
    QList<AudioProcessInfo> processes() override;
    QList<AudioProcessInfo> railProcesses() override;
    QString displayName(const AudioProcessInfo& process) override;
    QList<AudioDeviceInfo> inputDevices() override;
    QList<AudioDeviceInfo> outputDevices() override;
    QStringList defaultBadges(const AudioDeviceInfo& device) override;
    MasterChainModel& chain() override;
    ViewRecorder* recorder() override;
    CaptureController& capture() override;
    CaptureController* loadedCapture() override;
    std::unique_ptr<ProbeController> makeProbe() override;
    std::unique_ptr<PickerCatalog> makePluginCatalog() override;

private:
    AppModel& m_model;
    std::unique_ptr<ViewRecorder> m_recorder;
};

} // namespace olbrix
