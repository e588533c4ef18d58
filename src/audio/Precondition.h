#pragma once

#include <cstdio>
#include <cstdlib>

namespace olbrix {

// A broken precondition is a caller's programming error: stop the process at once, in every
// build type, rather than run on with a wrong value.
inline void requirePrecondition(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "precondition failed: %s\n", what);
    std::abort();
}

} // namespace olbrix
