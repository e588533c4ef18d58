#pragma once

#include <cstdint>

namespace hal {

/// Hands out the process ids of emulated applications: consecutive from `first`, never `own` (the
/// running process's id). An application given the running process's id would be taken for that
/// process itself, whose own output is never offered as a source. One per world; not thread-safe.
class FakePids {
public:
    explicit FakePids(std::int32_t first);
    FakePids(std::int32_t first, std::int32_t own);

    std::int32_t next();

private:
    std::int32_t m_next;
    std::int32_t m_own;
};

} // namespace hal
