#pragma once

#include <QPalette>

namespace olbrix {

// The dark appearance the canvas and strips styles ask of their window, from the Tivane colours.
QPalette darkAppearancePalette();

} // namespace olbrix
