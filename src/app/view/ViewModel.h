#pragma once

#include "app/shell/ChannelSelection.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace olbrix {

class CaptureController;
class MasterChainModel;
class PickerCatalog;
class ProbeController;
class ViewRecorder;

// What every view reads of the application and acts on: the sources and outputs there are, the
// mix (sources, destinations, their outputs and inserts, engage), capture and the bench, the
// plug-in picker's catalogue, and the selection the views show. Every style view and tool window
// takes one as a constructor argument; the application model stands behind it in the running
// program (AppViewModel), a small fake in a view's tests. Main thread only.
class ViewModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Every device and process as the inventories list them now, hidden devices included.
    virtual QList<AudioDeviceInfo> devices() = 0;
    // The system's default output device as the device inventory last published it.
    virtual std::optional<std::uint32_t> defaultOutputID() = 0;
    virtual QList<AudioProcessInfo> processes() = 0;
    // The applications a user can pick as a source, in the sidebar's order.
    virtual QList<AudioProcessInfo> railProcesses() = 0;
    virtual QString displayName(const AudioProcessInfo& process) = 0;
    // The visible devices with inputs, and with outputs, by name.
    virtual QList<AudioDeviceInfo> inputDevices() = 0;
    virtual QList<AudioDeviceInfo> outputDevices() = 0;
    // "out", "in", "sys" for the default output, input and system-output device, as published.
    virtual QStringList defaultBadges(const AudioDeviceInfo& device) = 0;

    // The live mix (the one mix controller), created on first use; lives for the rest of the run.
    virtual MasterChainModel& chain() = 0;
    // The record controls' view of the run's capture, created on first use; none where the
    // program has no recorder.
    virtual ViewRecorder* recorder() = 0;
    // The run's capture controller (the capture window), created on first use.
    virtual CaptureController& capture() = 0;
    // The run's capture controller if anything has created it yet; creates nothing.
    virtual CaptureController* loadedCapture() = 0;
    // A new, idle bench controller; its window owns it.
    virtual std::unique_ptr<ProbeController> makeProbe() = 0;
    // A fresh installed-effects catalogue, one per picker presentation.
    virtual std::unique_ptr<PickerCatalog> makePluginCatalog() = 0;

    // What the views show: the source or output device picked in the sidebar (or in a view).
    const ChannelSelection& selection() const { return m_selection; }
    // Signals only a real change.
    void select(const ChannelSelection& selection);

signals:
    // The device list (or the default output or system output), or the process list, changed.
    void devicesChanged();
    void processesChanged();
    // The capture controller was created, by whichever window or view asked first.
    void captureCreated();
    void selectionChanged(const olbrix::ChannelSelection& selection);

private:
    ChannelSelection m_selection;
};

} // namespace olbrix
