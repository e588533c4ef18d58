/*
 * Picks the kind of route from the number of distinct devices: none is silent, one is direct, more
 * form an aggregate.
 */
#include "core/OutputRouting.h"

namespace olbrix::OutputRouting {

OutputRoute route(const QStringList& selected, const std::optional<QString>& preferredMain)
{
    QStringList unique;
    for (const QString& uid : selected) {
        if (!unique.contains(uid))
            unique.append(uid);
    }
    if (unique.isEmpty())
        return OutputRoute::silent();
    if (unique.size() == 1)
        return OutputRoute::direct(unique.front());
    // Selected a, b, a with b preferred gives main b and others a. A preferred device that was not
    // selected is ignored, and the first one selected leads.
    const QString main = preferredMain && unique.contains(*preferredMain) ? *preferredMain : unique.front();
    unique.removeOne(main);
    return OutputRoute::aggregate(main, unique);
}

QStringList driftCompensated(const OutputRoute& route)
{
    if (const auto* aggregate = route.asAggregate())
        return aggregate->others;
    return {};
}

} // namespace olbrix::OutputRouting
