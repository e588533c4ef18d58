/*
 * Flattens a route into its device UIDs; a silent route matches neither test and gives an empty
 * list.
 */
#include "core/OutputRoute.h"

namespace olbrix {

QStringList OutputRoute::deviceUIDs() const
{
    if (const auto* direct = asDirect())
        return { direct->uid };
    if (const auto* aggregate = asAggregate())
        return QStringList { aggregate->main } + aggregate->others;
    return {};
}

} // namespace olbrix
