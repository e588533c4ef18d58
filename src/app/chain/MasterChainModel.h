#pragma once

#include "app/chain/MixDestination.h"
#include "app/chain/MixShownParts.h"

#include <QString>

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;
class MixPresetsModel;
class MixRunModel;
class MixSourcesModel;

// The live mix as the views see it, in parts: a view takes the parts it shows, each with its own
// values, operations and change signals. The mix controller stands behind every part, each of
// which lives as long as it. Main thread only.
class MasterChainModel {
public:
    static inline const QString& mainID = MixDestination::mainID;

    virtual MixSourcesModel& sources() = 0;
    virtual MixOutputsModel& outputs() = 0;
    virtual MixInsertsModel& inserts() = 0;
    virtual MixRunModel& run() = 0;
    virtual MixFiguresModel& figures() = 0;
    virtual MixPresetsModel& presets() = 0;
    // Every part but the presets, as a style hands them on.
    MixShownParts shown() { return { sources(), outputs(), inserts(), run(), figures() }; }

    MasterChainModel(const MasterChainModel&) = delete;
    MasterChainModel& operator=(const MasterChainModel&) = delete;
    MasterChainModel(MasterChainModel&&) = delete;
    MasterChainModel& operator=(MasterChainModel&&) = delete;

protected:
    MasterChainModel() = default;
    ~MasterChainModel() = default;
};

} // namespace olbrix
