#pragma once

#include "core/AudioProcessInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace olbrix {

class CaptureController;
class DeviceInventory;
class MasterChainController;
class PickerCatalog;
class ProcessInventory;

// What the canvas reads of the application and acts through: the inventories, the mix and
// capture controllers, a fresh installed-effects catalogue per picker, and the applications a
// user can add. The application model stands behind it in the running program. Main thread only.
class TivaneCanvasModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TivaneCanvasModel() override = default;

    virtual DeviceInventory& deviceInventory() = 0;
    virtual ProcessInventory& processInventory() = 0;
    // Created on first use; lives for the rest of the run.
    virtual MasterChainController& chain() = 0;
    // The run's capture controller, created on first use.
    virtual CaptureController& capture() = 0;
    // The capture controller if anything has created it yet; creates nothing.
    virtual CaptureController* loadedCapture() = 0;
    virtual std::unique_ptr<PickerCatalog> makePluginCatalog() = 0;
    virtual QList<AudioProcessInfo> railProcesses() = 0;
    virtual QString displayName(const AudioProcessInfo& process) = 0;

signals:
    // The capture controller was created, here or elsewhere in the application.
    void captureCreated();
};

} // namespace olbrix
