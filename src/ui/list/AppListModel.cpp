/*
 * Offers the application model to the lists through the interface they use. Most calls pass
 * straight on to the model. Recording goes through an adapter made at the first request and then
 * kept, whereas a plug-in catalogue is made anew for each call.
 */
#include "ui/list/AppListModel.h"

#include "app/AppModel.h"
#include "app/capture/CaptureController.h"
#include "ui/list/ListRecorder.h"
#include "ui/plugins/CatalogModelPicker.h"

namespace olbrix {

namespace {

// The run's capture controller as the record sections see it.
class CaptureAsRecorder final : public ListRecorder {
public:
    // Merges four signals of the controller into one without arguments, so a listener reads the
    // values again through the getters. The controller must outlive the adapter.
    explicit CaptureAsRecorder(CaptureController& capture)
        : m_capture(capture)
    {
        // The signal's name is qualified because plain changed would mean this variable, inside
        // its own initialiser.
        const auto changed = [this] { emit ListRecorder::changed(); };
        // With this as the context, the connections end when the adapter is destroyed, and the
        // lambda is not called on a dead object.
        connect(&capture, &CaptureController::isRecordingChanged, this, changed);
        connect(&capture, &CaptureController::elapsedChanged, this, changed);
        connect(&capture, &CaptureController::statusLineChanged, this, changed);
        connect(&capture, &CaptureController::lastRecordingChanged, this, changed);
    }

    bool isRecording() const override { return m_capture.isRecording(); }
    double elapsed() const override { return m_capture.elapsed(); }
    QString statusLine() const override { return m_capture.statusLine(); }
    // Gives only the last part of the recording's URL, so one ending in "/takes/one.wav" gives
    // "one.wav"; nullopt means there is no last recording.
    std::optional<QString> lastRecordingFileName() const override
    {
        const auto& last = m_capture.lastRecording();
        if (!last)
            return std::nullopt;
        return last->url.fileName();
    }
    // Rebuilds the list's source as the controller's own type of the same name, carrying over its
    // id where it has one. A source matching none of the three leaves the controller's as it was.
    void setSource(const Source& source) override
    {
        if (std::holds_alternative<SystemMix>(source))
            m_capture.setSource(CaptureController::SystemMix {});
        else if (const auto* app = std::get_if<App>(&source))
            m_capture.setSource(CaptureController::App { app->processObjectID });
        else if (const auto* input = std::get_if<InputDevice>(&source))
            m_capture.setSource(CaptureController::InputDevice { input->deviceID });
    }
    void record() override { m_capture.record(); }
    void stop() override { m_capture.stop(); }
    void revealLastRecording() override { m_capture.revealLastRecording(); }

private:
    CaptureController& m_capture;
};

} // namespace

AppListModel::AppListModel(AppModel& model)
    : m_model(model)
{
}

AppListModel::~AppListModel() = default;

DeviceInventory& AppListModel::deviceInventory()
{
    return m_model.deviceInventory();
}

ProcessInventory& AppListModel::processInventory()
{
    return m_model.processInventory();
}

MasterChainController& AppListModel::chain()
{
    return m_model.chain();
}

// Made at the first call and kept, so later calls return the same recorder and its signals are
// connected once. The pointer stays owned by this model.
ListRecorder* AppListModel::capture()
{
    if (!m_recorder)
        m_recorder = std::make_unique<CaptureAsRecorder>(m_model.capture());
    return m_recorder.get();
}

// The caller owns the result, and two calls give two separate catalogues.
std::unique_ptr<PickerCatalog> AppListModel::makePluginCatalog()
{
    return std::make_unique<CatalogModelPicker>();
}

QList<AudioProcessInfo> AppListModel::railProcesses()
{
    return m_model.railProcesses();
}

QString AppListModel::displayName(const AudioProcessInfo& process)
{
    return m_model.displayName(process);
}

QList<AudioDeviceInfo> AppListModel::inputDevices()
{
    return m_model.inputDevices();
}

QList<AudioDeviceInfo> AppListModel::outputDevices()
{
    return m_model.outputDevices();
}

} // namespace olbrix
