#pragma once

#include <QString>

namespace olbrix {

// "%02d:%02d:%02d" of the whole seconds (fraction dropped); hours are not capped.
QString captureTimecode(double seconds);

} // namespace olbrix
