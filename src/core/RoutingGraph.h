#pragma once

#include "core/OutputRoute.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace olbrix {

// A destination (mix) of the routing graph and the output devices it plays to.
struct RoutingDestination {
    QString id;
    QString name;
    // In selection order.
    QStringList outputUIDs;
    bool isMain;

    friend bool operator==(const RoutingDestination&, const RoutingDestination&) = default;
};

// The source feeds the destination.
struct RoutingEdge {
    QString source;
    QString destination;

    friend bool operator==(const RoutingEdge&, const RoutingEdge&) = default;
};

size_t qHash(const RoutingEdge& edge, size_t seed = 0) noexcept;

// A plain model of destinations, Main first, and of source-to-destination edges in the order
// they were made. A value: editing a copy never touches the original.
class RoutingGraph {
public:
    // The id of the one Main destination.
    static inline const QString mainID = QStringLiteral("main");

    RoutingGraph(const QString& mainName, const QStringList& mainOutputs);

    const std::vector<RoutingDestination>& destinations() const { return m_destinations; }
    const std::vector<RoutingEdge>& edges() const { return m_edges; }

    std::optional<RoutingDestination> destination(const QString& id) const;
    // Every destination but Main, in list order.
    std::vector<RoutingDestination> sends() const;

    // False, changing nothing, when the id is taken.
    bool addDestination(const QString& id, const QString& name, const QStringList& outputUIDs);
    // Removes the destination and its incoming edges; Main stays.
    void removeDestination(const QString& id);
    void setOutputs(const QStringList& outputUIDs, const QString& id);
    void renameDestination(const QString& id, const QString& name);

    bool isConnected(const QString& source, const QString& destination) const;
    // False, changing nothing, when the destination does not exist or the edge does.
    bool connect(const QString& source, const QString& destination);
    void disconnect(const QString& source, const QString& destination);
    void removeSource(const QString& source);

    // The destinations the source feeds, in list order, each once.
    std::vector<RoutingDestination> destinations(const QString& source) const;
    // The sources feeding the destination, in edge order.
    QStringList sources(const QString& destination) const;

    // Silent for an id that no destination has.
    OutputRoute route(const QString& id, const std::optional<QString>& preferredMain) const;

    friend bool operator==(const RoutingGraph&, const RoutingGraph&) = default;

private:
    RoutingDestination* find(const QString& id);

    std::vector<RoutingDestination> m_destinations;
    std::vector<RoutingEdge> m_edges;
};

} // namespace olbrix
