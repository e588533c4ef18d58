#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;

// The parts of the mix the canvas shows (it keeps no presets), handed out by the canvas to the
// pieces that show them all: the graph's snapshot and the inspector's panels. Every part
// outlives the canvas. Main thread only.
struct TivaneCanvasMix {
    MixSourcesModel& sources;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    MixRunModel& run;
    MixFiguresModel& figures;
};

} // namespace olbrix
