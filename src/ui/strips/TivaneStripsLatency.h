#pragma once

#include <QString>

namespace olbrix {

class MasterChainController;

// A destination's added latency in milliseconds as its engine reports it now; 0 while the routing
// engine holds no engine for it (before the first engage, a send added while disengaged). Read
// when drawn, never watched. Main thread.
double tivaneStripsLatencyMs(MasterChainController& chain, const QString& destinationID);

// The header's PDC figure: the largest latency of any destination, 0 without destinations.
double pdc(MasterChainController& chain);

} // namespace olbrix
