#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;

// The parts of the mix the routing diagram shows (it keeps no presets), for the pieces that show
// nearly all of them: the mix cards and the inspector's pages, and the stage that makes the cards
// (it hands every other card only the parts that card shows). Every part outlives the diagram.
// Main thread only.
struct RoutingCanvasMix {
    MixSourcesModel& sources;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    MixRunModel& run;
    MixFiguresModel& figures;
};

} // namespace olbrix
