#pragma once

#include <QString>

namespace olbrix {

class MixOutputsModel;

// One output device's toggle for one destination (the banner's toggles, the destination page's
// output rows, a destination strip's OUT menu): drawn on, every copy of `uid` leaves the
// destination's outputs; drawn off, it is appended unless present. The list is sent in every case,
// also unchanged (a toggle drawn on whose device has meanwhile left the list sends the list as it
// is). Main thread.
void toggleOutput(MixOutputsModel& outputs, const QString& destinationID, const QString& uid, bool wasOn);

} // namespace olbrix
