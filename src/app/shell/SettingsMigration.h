#pragma once

class QSettings;

namespace olbrix {

// Once per account, before anything reads the view settings: makes the node-graph canvas the
// current style and marks the migration done. Later launches leave "ui.style" alone; the pair is
// never touched.
void migrateProductUI(QSettings& settings);

} // namespace olbrix
