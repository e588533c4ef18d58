#pragma once

namespace olbrix::test {

// Arms the real-time guard for the whole test program: from here on an allocation, a free or a
// mutex lock on a thread inside a realtime::Section aborts with the section's name. Call first
// thing in main (it also makes sure the guard is linked in).
void installRealtimeGuard();

} // namespace olbrix::test
