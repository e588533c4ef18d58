/*
 * Sets all three states on each call, so an entry can switch either way.
 */
#include "ui/widgets/InMixAction.h"

#include <QAction>

namespace olbrix {

void markInMix(QAction* action, bool inMix)
{
    action->setCheckable(inMix);
    action->setChecked(inMix);
    action->setEnabled(!inMix);
}

} // namespace olbrix
