#include "ui/tools/ToolWindows.h"

#include "app/AppModel.h"
#include "app/probe/ProbeController.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/CaptureView.h"
#include "ui/tools/PianoRollView.h"
#include "ui/tools/PluginBrowserView.h"
#include "ui/tools/ProbeView.h"

namespace olbrix {

ToolSourceLists toolSourceLists(AppModel& model)
{
    return { [&model] { return model.railProcesses(); },
        [&model](const AudioProcessInfo& process) { return model.displayName(process); },
        [&model] { return model.inputDevices(); } };
}

QWidget* makeCaptureWindow(AppModel& model)
{
    auto* view = new CaptureView(
        [&model]() -> CaptureController& { return model.capture(); }, toolSourceLists(model));
    QObject::connect(
        &model.processInventory(), &ProcessInventory::processesChanged, view, &CaptureView::refreshSources);
    QObject::connect(
        &model.deviceInventory(), &DeviceInventory::devicesChanged, view, &CaptureView::refreshSources);
    return view;
}

QWidget* makeProbeWindow(AppModel& model)
{
    auto* view
        = new ProbeView([&model] { return std::make_unique<ProbeController>(model.capturePermission()); },
            toolSourceLists(model));
    QObject::connect(
        &model.processInventory(), &ProcessInventory::processesChanged, view, &ProbeView::refreshSources);
    return view;
}

QWidget* makePianoRollWindow()
{
    return new PianoRollView;
}

QWidget* makePluginBrowserWindow()
{
    return new PluginBrowserView;
}

void installToolWindows(WindowRegistry& registry, AppModel& model)
{
    registry.setFactory(QStringLiteral("capture"), [&model] { return makeCaptureWindow(model); });
    registry.setFactory(QStringLiteral("probe"), [&model] { return makeProbeWindow(model); });
    registry.setFactory(QStringLiteral("pianoroll"), [] { return makePianoRollWindow(); });
    registry.setFactory(QStringLiteral("plugins"), [] { return makePluginBrowserWindow(); });
}

} // namespace olbrix
