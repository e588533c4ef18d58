#pragma once

#include <cstdint>
#include <set>

namespace olbrix {

// Which process objects gain or lose a property listener when the process list changes.
struct ListenerReconciliation {
    std::set<std::uint32_t> toAdd;
    std::set<std::uint32_t> toForget;

    // Pure; any thread.
    static ListenerReconciliation between(
        const std::set<std::uint32_t>& watched, const std::set<std::uint32_t>& current);

    friend bool operator==(const ListenerReconciliation&, const ListenerReconciliation&) = default;
};

} // namespace olbrix
