/*
 * Turns a drop over a list of rows into the move of one slot.
 */
#include "ui/list/InsertDrop.h"

#include <algorithm>
#include <vector>

namespace olbrix {

std::optional<SlotMove> slotMoveForDrop(const std::set<int>& draggedPositions, int dropOffset)
{
    if (draggedPositions.empty())
        return std::nullopt;
    // A std::set is sorted, so its first element is the smallest position.
    return SlotMove { *draggedPositions.begin(), dropOffset };
}

// With centres 10, 30 and 50, a drop at 35 gives 2, between the second and third rows.
int dropOffsetAt(int y, const std::vector<int>& rowCentres)
{
    return static_cast<int>(
        std::count_if(rowCentres.begin(), rowCentres.end(), [y](int c) { return c < y; }));
}

} // namespace olbrix
