#pragma once

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;

// The parts of the mix the routing diagram shows (it keeps no presets), handed out by the
// diagram to its cards, bars and inspector pages. Every part
// outlives the diagram. Main thread only.
struct RoutingCanvasMix {
    MixSourcesModel& sources;
    MixOutputsModel& outputs;
    MixInsertsModel& inserts;
    MixRunModel& run;
    MixFiguresModel& figures;
};

} // namespace olbrix
