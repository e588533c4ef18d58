#pragma once

#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"
#include "core/SourceKind.h"
#include "ui/canvas/rail/TivaneCanvasTools.h"

#include <QList>
#include <QStringList>
#include <vector>

namespace olbrix {

class MixOutputsModel;
class MixSourcesModel;
class ViewModel;

// Everything the rail's catalogue is made of, read once per render.
struct TivaneCanvasCatalogInput {
    struct App {
        AudioProcessInfo process;
        QString name;
    };
    // The kinds of the mix's sources.
    std::vector<SourceKind> sourceKinds;
    // The destination the inserts and outputs tools act on, and its outputs (none when there is
    // no such destination).
    QString focusDestID;
    QStringList focusOutputs;
    std::vector<App> apps;
    QList<AudioDeviceInfo> inputDevices;
    QList<AudioDeviceInfo> outputDevices;

    // The mix and the application model as they are now. Main thread only.
    static TivaneCanvasCatalogInput read(ViewModel& model, const MixSourcesModel& sources,
        const MixOutputsModel& outputs, const QString& focusDestID);
};

// The four groups of the tool rail (INPUTS, ROUTING, INSERTS, OUTPUTS) with their tools and
// choices. A plain function.
std::vector<TivaneCanvasToolGroup> tivaneCanvasToolCatalog(const TivaneCanvasCatalogInput& input);

} // namespace olbrix
