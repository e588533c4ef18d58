/*
 * Answers the views by handing each question to the application model, keeping no copy of devices,
 * processes or chain. The inventories' signals are passed on as the view model's own, so a view
 * hears of a change and then asks again. Recording goes through an adapter over the capture
 * controller, made at the first request and kept. Probes and plug-in catalogues are made anew at
 * each call and belong to the caller.
 */
#include "app/view/AppViewModel.h"

#include "app/AppModel.h"
#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/probe/ProbeController.h"
#include "app/view/CatalogModelPicker.h"
#include "app/view/ViewRecorder.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"

namespace olbrix {

namespace {

// The run's capture controller as the record controls see it.
class CaptureAsRecorder final : public ViewRecorder {
public:
    explicit CaptureAsRecorder(CaptureController& capture)
        : m_capture(capture)
    {
        // Four signals become one without an argument, so a listener rereads whatever it shows,
        // the elapsed time included.
        const auto changed = [this] { emit ViewRecorder::changed(); };
        connect(&capture, &CaptureController::isRecordingChanged, this, changed);
        connect(&capture, &CaptureController::elapsedChanged, this, changed);
        connect(&capture, &CaptureController::statusLineChanged, this, changed);
        connect(&capture, &CaptureController::lastRecordingChanged, this, changed);
    }

    bool isRecording() const override { return m_capture.isRecording(); }
    double elapsed() const override { return m_capture.elapsed(); }
    QString statusLine() const override { return m_capture.statusLine(); }
    std::optional<QString> lastRecordingFileName() const override
    {
        // Only the file name is handed on, and none while the controller has no last recording.
        const auto& last = m_capture.lastRecording();
        if (!last)
            return std::nullopt;
        return last->url.fileName();
    }
    void setSource(const SourceKind& source) override { m_capture.setSource(source); }
    void record() override { m_capture.record(); }
    void stop() override { m_capture.stop(); }
    void revealLastRecording() override { m_capture.revealLastRecording(); }

private:
    // Not owned: the controller must outlive this adapter, as the calls above use it unchecked.
    CaptureController& m_capture;
};

} // namespace

AppViewModel::AppViewModel(AppModel& model, QObject* parent)
    : ViewModel(parent)
    , m_model(model)
{
    // A new default output is told as a device change too, so one signal covers both devices() and
    // defaultOutputID().
    connect(&model.deviceInventory(), &DeviceInventory::devicesChanged, this, &ViewModel::devicesChanged);
    connect(
        &model.deviceInventory(), &DeviceInventory::defaultOutputIDChanged, this, &ViewModel::devicesChanged);
    connect(&model.deviceInventory(), &DeviceInventory::defaultSystemOutputIDChanged, this,
        &ViewModel::devicesChanged);
    connect(&model, &AppModel::captureCreated, this, &ViewModel::captureCreated);
    connect(
        &model.processInventory(), &ProcessInventory::processesChanged, this, &ViewModel::processesChanged);
}

// Defined here, where ViewRecorder is a complete type, as deleting through m_recorder needs.
AppViewModel::~AppViewModel() = default;

QList<AudioDeviceInfo> AppViewModel::devices()
{
    return m_model.deviceInventory().devices();
}

std::optional<std::uint32_t> AppViewModel::defaultOutputID()
{
    return m_model.deviceInventory().defaultOutputID();
}

QList<AudioProcessInfo> AppViewModel::processes()
{
    return m_model.processInventory().processes();
}

QList<AudioProcessInfo> AppViewModel::railProcesses()
{
    return m_model.railProcesses();
}

QString AppViewModel::displayName(const AudioProcessInfo& process)
{
    return m_model.displayName(process);
}

QList<AudioDeviceInfo> AppViewModel::inputDevices()
{
    return m_model.inputDevices();
}

QList<AudioDeviceInfo> AppViewModel::outputDevices()
{
    return m_model.outputDevices();
}

QStringList AppViewModel::defaultBadges(const AudioDeviceInfo& device)
{
    return m_model.defaultBadges(device);
}

MasterChainModel& AppViewModel::chain()
{
    return m_model.chain();
}

ViewRecorder* AppViewModel::recorder()
{
    // Made here and not in the constructor, so building the view model does not ask for the
    // capture controller. Later calls return the same object, which stays owned by this one.
    if (!m_recorder)
        m_recorder = std::make_unique<CaptureAsRecorder>(m_model.capture());
    return m_recorder.get();
}

CaptureController& AppViewModel::capture()
{
    return m_model.capture();
}

CaptureController* AppViewModel::loadedCapture()
{
    return m_model.loadedCapture();
}

std::unique_ptr<ProbeController> AppViewModel::makeProbe()
{
    // Each call gives a separate controller, handed the application model's capture permission.
    return std::make_unique<ProbeController>(m_model.capturePermission());
}

std::unique_ptr<PickerCatalog> AppViewModel::makePluginCatalog()
{
    // Takes nothing from m_model: each picker gets a catalogue model of its own, built with the
    // default scan.
    return std::make_unique<CatalogModelPicker>();
}

} // namespace olbrix
