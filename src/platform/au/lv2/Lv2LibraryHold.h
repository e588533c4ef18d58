#pragma once

#include <string>

namespace au::lv2 {

// Keeps a plug-in's library loaded for the rest of the run once one of its instances was made.
// lilv opens the library for each instance and closes it with the last one, and unloading and
// loading it again kept about 12 kB of heap a time (the loader's and the library's own), so a
// plug-in added and removed over and over grew the process without end. Any thread but the
// render thread; a library already held costs a set lookup.
void keepLoaded(const std::string& libraryPath);

} // namespace au::lv2
