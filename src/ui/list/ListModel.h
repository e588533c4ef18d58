#pragma once

#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QString>
#include <memory>

namespace olbrix {

class DeviceInventory;
class ListRecorder;
class MasterChainController;
class PickerCatalog;
class ProcessInventory;

// What the list view reads of the application: the inventories, the mix controller, the
// recorder and the lists a user picks sources and outputs from. The application model stands
// behind it in the running program. Main thread only.
class ListModel {
public:
    virtual ~ListModel() = default;

    virtual DeviceInventory& deviceInventory() = 0;
    virtual ProcessInventory& processInventory() = 0;
    // Created on first use; lives for the rest of the run.
    virtual MasterChainController& chain() = 0;
    // The run's recorder, created on first use; none where the program has no recorder.
    virtual ListRecorder* capture() = 0;
    // A fresh installed-effects catalogue, one per picker presentation.
    virtual std::unique_ptr<PickerCatalog> makePluginCatalog() = 0;

    virtual QList<AudioProcessInfo> railProcesses() = 0;
    virtual QString displayName(const AudioProcessInfo& process) = 0;
    virtual QList<AudioDeviceInfo> inputDevices() = 0;
    virtual QList<AudioDeviceInfo> outputDevices() = 0;
};

} // namespace olbrix
