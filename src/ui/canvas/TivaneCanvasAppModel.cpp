/*
 * Answers the canvas's questions by passing them to the application model, whose objects it hands
 * out by reference or pointer without owning them. The plug-in catalogue is the exception: a new
 * one is built at each call and belongs to the caller.
 */
#include "ui/canvas/TivaneCanvasAppModel.h"

#include "app/AppModel.h"
#include "ui/plugins/CatalogModelPicker.h"

namespace olbrix {

TivaneCanvasAppModel::TivaneCanvasAppModel(AppModel& model)
    : m_model(model)
{
    // Connects signal to signal: when the application model reports a new capture controller, this
    // object emits its own captureCreated, also for a controller the canvas did not ask for.
    connect(&model, &AppModel::captureCreated, this, &TivaneCanvasModel::captureCreated);
}

DeviceInventory& TivaneCanvasAppModel::deviceInventory()
{
    return m_model.deviceInventory();
}

ProcessInventory& TivaneCanvasAppModel::processInventory()
{
    return m_model.processInventory();
}

MasterChainController& TivaneCanvasAppModel::chain()
{
    return m_model.chain();
}

CaptureController& TivaneCanvasAppModel::capture()
{
    return m_model.capture();
}

CaptureController* TivaneCanvasAppModel::loadedCapture()
{
    return m_model.loadedCapture();
}

std::unique_ptr<PickerCatalog> TivaneCanvasAppModel::makePluginCatalog()
{
    return std::make_unique<CatalogModelPicker>();
}

QList<AudioProcessInfo> TivaneCanvasAppModel::railProcesses()
{
    return m_model.railProcesses();
}

QString TivaneCanvasAppModel::displayName(const AudioProcessInfo& process)
{
    return m_model.displayName(process);
}

} // namespace olbrix
