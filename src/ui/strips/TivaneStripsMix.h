#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixPresetsModel;
class MixRunModel;
class MixSourcesModel;

// The parts of the mix the strips show, handed out by the strips view to its strips, banner,
// footer and inspector pages. Every part outlives the view. Main thread only.
struct TivaneStripsMix {
    MixSourcesModel& sources;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    MixRunModel& run;
    MixFiguresModel& figures;
    MixPresetsModel& presets;
};

} // namespace olbrix
