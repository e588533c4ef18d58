#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;

// The parts of the mix a style shows but its presets, which a style's root hands to the pieces
// that show nearly all of them (the canvas's snapshot and panels, the diagram's cards and pages).
// Every part outlives the style. Main thread only.
struct MixShownParts {
    MixSourcesModel& sources;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    MixRunModel& run;
    MixFiguresModel& figures;
};

} // namespace olbrix
