#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixPresetsModel;
class MixRunModel;
class MixSourcesModel;

// The parts of the mix the strips show, for the inspector, which hands each page its parts, and
// the destination page, which shows all of them but the run. Every part outlives the view. Main
// thread only.
struct TivaneStripsMix {
    MixSourcesModel& sources;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    MixRunModel& run;
    MixFiguresModel& figures;
    MixPresetsModel& presets;
};

} // namespace olbrix
