#pragma once

#include "ui/tools/PianoRollGeometry.h"

#include <array>
#include <vector>

namespace olbrix {

// The marks a repaint draws, given in file order. Marks of one lane and kind that follow each other
// there within one point column become one mark, their bounds: a controller flood puts hundreds of
// events under each column, and drawing each one kept the window from answering. Lanes never
// overlap, so only the order within a lane is kept. Pure.
class PianoRollMarkRuns {
public:
    void add(int channel, const PianoRollGeometry::Mark& mark);
    // The marks to draw; the runs start afresh.
    std::vector<PianoRollGeometry::Mark> finish();

private:
    struct Run {
        PianoRollGeometry::Mark mark {};
        double column = 0;
        bool open = false;
    };
    void close(Run& run);

    std::array<Run, PianoRollGeometry::laneCount + 1> m_runs {};
    std::vector<PianoRollGeometry::Mark> m_marks;
};

} // namespace olbrix
