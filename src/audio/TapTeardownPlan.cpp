/*
 * Turns four facts about a session into an ordered list of teardown steps, leaving out whatever
 * was never built.
 */
#include "audio/TapTeardownPlan.h"

namespace olbrix {

std::vector<TapTeardownStep> TapTeardownPlan::steps(
    bool deviceRunning, bool hasIOProc, bool hasAggregate, bool hasTap)
{
    std::vector<TapTeardownStep> plan;
    // A procedure is only torn down through its aggregate, so without one neither the stop nor the
    // destroy step is listed. An aggregate and a tap alone give destroyAggregate, destroyTap.
    const bool procOnAggregate = hasIOProc && hasAggregate;
    if (deviceRunning && procOnAggregate)
        plan.push_back(TapTeardownStep::stopDevice);
    if (procOnAggregate)
        plan.push_back(TapTeardownStep::destroyIOProc);
    if (hasAggregate)
        plan.push_back(TapTeardownStep::destroyAggregate);
    if (hasTap)
        plan.push_back(TapTeardownStep::destroyTap);
    return plan;
}

} // namespace olbrix
