#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class ViewModel;

// What a destination's section shows: its outputs (picked from the model's output devices), its
// inserts and its latency. The view hands them out; each outlives every section. Main thread.
struct ListDestinationParts {
    ViewModel& devices;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    const MixFiguresModel& figures;
};

} // namespace olbrix
