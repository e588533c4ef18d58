#pragma once

#include "app/AppModelLists.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"
#include "core/StudioVerb.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace workspace {
class Workspace;
}

namespace olbrix {

class CaptureController;
class CapturePermission;
class DeviceInventory;
class MasterChainController;
class MidiControlService;
class ProcessInventory;

// The root of the running application: owns the device and process inventories, the
// capture-permission record, the MIDI control service and, from their first use, the mix and
// capture controllers; applies the studio actions MIDI brings. Offers the lists every view shows
// applications and devices with. One per run. Main thread only.
class AppModel final : public QObject {
    Q_OBJECT

public:
    // Activates both inventories and lets the MIDI service restore its stored on/off state.
    // Running applications are looked up in `workspace`, which must outlive the model.
    explicit AppModel(workspace::Workspace& workspace, QObject* parent = nullptr);
    ~AppModel() override;

    DeviceInventory& deviceInventory() { return *m_deviceInventory; }
    ProcessInventory& processInventory() { return *m_processInventory; }
    CapturePermission& capturePermission() { return *m_capturePermission; }

    // The one mix controller, created on the first call.
    MasterChainController& chain();
    // Whether `chain()` has been called (diagnostics and tests).
    bool hasChain() const { return m_loadedChain != nullptr; }
    // The one capture controller, created on the first call.
    CaptureController& capture();
    bool hasCapture() const { return m_loadedCapture != nullptr; }
    // The capture controller when one exists; creates nothing.
    CaptureController* loadedCapture() const { return m_loadedCapture.get(); }
    MidiControlService& midi();

    // The processes a user can pick as a source: playing ones, and regular applications.
    QList<AudioProcessInfo> railProcesses();
    // The program's name (the first worked out for a pid stays for the rest of the run), with its
    // pid while another program of that name runs too.
    QString displayName(const AudioProcessInfo& process);
    // The running application's icon (a file path or resource name), if it has one.
    std::optional<QString> iconSource(const AudioProcessInfo& process) const;

    QList<AudioDeviceInfo> inputDevices() const;
    QList<AudioDeviceInfo> outputDevices() const;
    QStringList defaultBadges(const AudioDeviceInfo& device) const;

signals:
    // The mix controller now exists (emitted once).
    void chainCreated();
    // The capture controller now exists (emitted once), whoever asked for it first.
    void captureCreated();

private:
    // The running application's name, else one made from the process; cached per pid.
    QString programName(const AudioProcessInfo& process);
    void apply(const StudioVerb& verb);
    // A program change: recalls the preset at `index` now, or once the recall or load in flight
    // ends.
    void recallProgram(int index);
    void recallPendingProgram();

    workspace::Workspace& m_workspace;
    std::unique_ptr<DeviceInventory> m_deviceInventory;
    std::unique_ptr<ProcessInventory> m_processInventory;
    std::unique_ptr<CapturePermission> m_capturePermission;
    std::unique_ptr<CaptureController> m_loadedCapture;
    std::unique_ptr<MasterChainController> m_loadedChain;
    std::unique_ptr<MidiControlService> m_loadedMidi;
    QHash<qint32, QString> m_nameCache;
    // The preset of the newest program change that came while the mix was busy.
    std::optional<QString> m_pendingProgram;
    // The MIDI callback holds this weakly: a callback after the model is gone does nothing.
    std::shared_ptr<AppModel*> m_anchor;
};

} // namespace olbrix
