/*
 * Compares two id sets and returns what is new and what is gone.
 */
#include "core/ListenerReconciliation.h"

#include <algorithm>
#include <iterator>

namespace olbrix {

ListenerReconciliation ListenerReconciliation::between(
    const std::set<std::uint32_t>& watched, const std::set<std::uint32_t>& current)
{
    ListenerReconciliation result;
    // set_difference needs sorted input, which std::set provides. Watched {1, 2} and current {2,
    // 3} give 3 to add and 1 to forget.
    std::set_difference(current.begin(), current.end(), watched.begin(), watched.end(),
        std::inserter(result.toAdd, result.toAdd.end()));
    std::set_difference(watched.begin(), watched.end(), current.begin(), current.end(),
        std::inserter(result.toForget, result.toForget.end()));
    return result;
}

} // namespace olbrix
