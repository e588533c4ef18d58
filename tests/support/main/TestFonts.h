#pragma once

#include <filesystem>

namespace olbrix::test {

// The fonts every widget test renders with are chosen here, never found on the machine: a private
// fontconfig configuration offers only the families scripts/setup.sh installs, and prefers one of
// them. OLBRIX_TEST_FONT picks it ("DejaVu Sans", the default, or "Liberation Sans");
// OLBRIX_TEST_FONT_POINTS sets the desktop's font size (else the toolkit's default); a scale factor
// comes from QT_SCALE_FACTOR as on a desktop. A font that is missing ends the run, naming the
// package to install.

// Before the Qt application object exists: writes the configuration into `folder`.
void chooseTestFonts(const std::filesystem::path& folder);

// Once it exists: the application font is the chosen family at the chosen size.
void applyTestFonts();

} // namespace olbrix::test
