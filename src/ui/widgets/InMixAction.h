#pragma once

class QAction;

namespace olbrix {

// A menu entry for a source already in the mix reads as such: checked and not to be chosen again.
void markInMix(QAction* action, bool inMix);

} // namespace olbrix
