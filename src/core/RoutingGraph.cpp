/*
 * Keeps a list of destinations and a list of edges that refer to them by id, and answers who feeds
 * whom. Destinations must exist before they can be connected, and removing one takes its edges
 * along, so no edge points at a missing destination. Sources have no list of their own: they exist
 * only as names in edges. Turning a destination's outputs into a route is left to OutputRouting.
 */
#include "core/RoutingGraph.h"

#include "core/OutputRouting.h"

#include <QHashFunctions>
#include <algorithm>

namespace olbrix {

size_t qHash(const RoutingEdge& edge, size_t seed) noexcept
{
    return qHashMulti(seed, edge.source, edge.destination);
}

// Main is put in here and can't be removed, so the list is never empty and Main stays in front.
RoutingGraph::RoutingGraph(const QString& mainName, const QStringList& mainOutputs)
    : m_destinations { RoutingDestination { mainID, mainName, mainOutputs, true } }
{
}

// The pointer leads into the vector, so it must not be used after a destination is added or
// removed.
RoutingDestination* RoutingGraph::find(const QString& id)
{
    const auto it = std::find_if(m_destinations.begin(), m_destinations.end(),
        [&](const RoutingDestination& d) { return d.id == id; });
    return it == m_destinations.end() ? nullptr : &*it;
}

std::optional<RoutingDestination> RoutingGraph::destination(const QString& id) const
{
    for (const auto& d : m_destinations) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

std::vector<RoutingDestination> RoutingGraph::sends() const
{
    std::vector<RoutingDestination> result;
    std::copy_if(m_destinations.begin(), m_destinations.end(), std::back_inserter(result),
        [](const RoutingDestination& d) { return !d.isMain; });
    return result;
}

bool RoutingGraph::addDestination(const QString& id, const QString& name, const QStringList& outputUIDs)
{
    // Main's id is already in the list, so it counts as taken too.
    if (find(id))
        return false;
    m_destinations.push_back(RoutingDestination { id, name, outputUIDs, false });
    return true;
}

void RoutingGraph::removeDestination(const QString& id)
{
    const RoutingDestination* existing = find(id);
    if (!existing || existing->isMain)
        return;
    std::erase_if(m_destinations, [&](const RoutingDestination& d) { return d.id == id; });
    // Without this, a destination added later under the same id would inherit the old edges.
    std::erase_if(m_edges, [&](const RoutingEdge& e) { return e.destination == id; });
}

// The list is stored as given, repeats included; they are dropped when a route is made. An unknown
// id changes nothing.
void RoutingGraph::setOutputs(const QStringList& outputUIDs, const QString& id)
{
    if (auto* d = find(id))
        d->outputUIDs = outputUIDs;
}

void RoutingGraph::renameDestination(const QString& id, const QString& name)
{
    if (auto* d = find(id))
        d->name = name;
}

bool RoutingGraph::isConnected(const QString& source, const QString& destination) const
{
    return std::find(m_edges.begin(), m_edges.end(), RoutingEdge { source, destination }) != m_edges.end();
}

// The source is not checked, as any string may name one. Refusing a second equal edge keeps
// sources() free of repeats.
bool RoutingGraph::connect(const QString& source, const QString& destination)
{
    if (!find(destination) || isConnected(source, destination))
        return false;
    m_edges.push_back(RoutingEdge { source, destination });
    return true;
}

void RoutingGraph::disconnect(const QString& source, const QString& destination)
{
    std::erase(m_edges, RoutingEdge { source, destination });
}

// Drops the source's edges to all destinations; the destinations themselves stay, even if nothing
// feeds them any more.
void RoutingGraph::removeSource(const QString& source)
{
    std::erase_if(m_edges, [&](const RoutingEdge& e) { return e.source == source; });
}

std::vector<RoutingDestination> RoutingGraph::destinations(const QString& source) const
{
    std::vector<RoutingDestination> result;
    // Walks the destinations rather than the edges, which gives list order whatever order the
    // connections were made in.
    for (const auto& d : m_destinations) {
        const bool fed = isConnected(source, d.id);
        const bool listed
            = std::any_of(result.begin(), result.end(), [&](const auto& r) { return r.id == d.id; });
        if (fed && !listed)
            result.push_back(d);
    }
    return result;
}

QStringList RoutingGraph::sources(const QString& destination) const
{
    QStringList result;
    for (const auto& e : m_edges) {
        if (e.destination == destination)
            result.append(e.source);
    }
    return result;
}

// The route is worked out anew on each call, so it follows the latest outputs without any stored
// state.
OutputRoute RoutingGraph::route(const QString& id, const std::optional<QString>& preferredMain) const
{
    const auto d = destination(id);
    return d ? OutputRouting::route(d->outputUIDs, preferredMain) : OutputRoute::silent();
}

} // namespace olbrix
