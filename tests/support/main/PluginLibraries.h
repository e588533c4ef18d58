#pragma once

namespace olbrix::test {

// Under AddressSanitizer, a library once loaded stays mapped (dlclose does nothing). A plug-in may
// keep what it allocated in its own globals; unmapped, those globals are gone, and the leak check at
// exit reports that memory as lost, from a module it can no longer name. Called from main so that
// the definition is linked in.
void keepPluginLibrariesMapped();

} // namespace olbrix::test
