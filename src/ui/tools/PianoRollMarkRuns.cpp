/*
 * Thins out a repaint's marks by growing one open rectangle per lane: adding extends or replaces
 * the lane's run, and finishing closes the rest and hands over the list.
 */
#include "ui/tools/PianoRollMarkRuns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace olbrix {

void PianoRollMarkRuns::add(int channel, const PianoRollGeometry::Mark& mark)
{
    // Clamping keeps a channel outside 0 to 16 within the array.
    Run& run = m_runs[static_cast<std::size_t>(std::clamp(channel, 0, PianoRollGeometry::laneCount))];
    const double column = std::floor(mark.rect.center().x());
    if (run.open && run.mark.kind == mark.kind && run.column == column) {
        run.mark.rect = run.mark.rect.united(mark.rect);
        return;
    }
    close(run);
    run = { mark, column, true };
}

std::vector<PianoRollGeometry::Mark> PianoRollMarkRuns::finish()
{
    for (Run& run : m_runs)
        close(run);
    return std::exchange(m_marks, {});
}

void PianoRollMarkRuns::close(Run& run)
{
    if (run.open)
        m_marks.push_back(run.mark);
    run.open = false;
}

} // namespace olbrix
