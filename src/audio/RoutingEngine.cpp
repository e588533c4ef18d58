/*
 * Keeps two maps, sources and destinations, and turns each connection between them into a ring
 * that the source's splitter writes and the destination's engine reads. Audio enters through the
 * splitter handed out by addSource, fans out to the rings in that source's edgeRings, and leaves
 * through the engine started by startDestination. Changes to edgeRings reach the capture side only
 * through publishRings, so edits to that map are followed by a publish. Both ends must exist
 * before connect does anything, and calls that name an unknown source or destination do nothing.
 */
#include "audio/RoutingEngine.h"

namespace olbrix {

RoutingEngine::Destination::Destination(
    QString id, double sampleRate, std::int64_t channelCount, std::int64_t maxRenderFrames)
    : m_id(std::move(id))
    , m_engine(sampleRate, channelCount, kEdgeRingFrames, maxRenderFrames, false,
          MasterChainEngine::RingReading::rateMatched)
{
}

RoutingEngine::RoutingEngine(double sampleRate, std::int64_t channelCount, std::int64_t maxRenderFrames)
    : m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
    , m_maxRenderFrames(maxRenderFrames)
{
}

// Engines are stopped before their rings and splitters go, so no render thread outlives them.
RoutingEngine::~RoutingEngine()
{
    // Publishing an empty list returns only after a write in progress has finished. Callers may
    // still hold the shared splitter, and their later writes then reach no ring.
    for (auto& [id, source] : m_sources)
        source->splitter->setDestinations({});
    for (auto& [id, destination] : m_destinations)
        destination->m_engine.stop();
}

std::string RoutingEngine::edgeInputID(const QString& source, const QString& destination)
{
    return (source + QStringLiteral("->") + destination).toStdString();
}

void RoutingEngine::Source::publishRings() const
{
    // The splitter gets a fresh copy of the whole list, because its producer may still be reading
    // the old one. The copied shared pointers keep each ring alive for as long as a list names it.
    SignalSplitter::Rings rings;
    for (const auto& [destination, ring] : edgeRings)
        rings.push_back(ring);
    splitter->setDestinations(std::move(rings));
}

std::shared_ptr<SignalSplitter> RoutingEngine::addSource(const QString& id)
{
    // Indexing inserts a null slot for a new id, which the check below fills. A known id gets its
    // existing splitter back, with gain and edges untouched.
    auto& slot = m_sources[id];
    if (!slot) {
        slot = std::make_unique<Source>();
        slot->id = id;
        slot->splitter = std::make_shared<SignalSplitter>();
    }
    return slot->splitter;
}

std::shared_ptr<SignalSplitter> RoutingEngine::sink(const QString& sourceID) const
{
    auto it = m_sources.find(sourceID);
    return it == m_sources.end() ? nullptr : it->second->splitter;
}

void RoutingEngine::removeSource(const QString& id)
{
    auto it = m_sources.find(id);
    if (it == m_sources.end())
        return;
    // The source is held locally so that its edgeRings outlive the map entry and can still name
    // the inputs to remove.
    std::unique_ptr<Source> source = std::move(it->second);
    m_sources.erase(it);
    // The splitter lets go of the rings first, so no write is under way in them when the engines
    // drop their inputs.
    source->splitter->setDestinations({});
    for (const auto& [destinationID, ring] : source->edgeRings)
        if (auto* destination = this->destination(destinationID))
            destination->m_engine.removeInput(edgeInputID(id, destinationID));
}

RoutingEngine::Destination& RoutingEngine::addDestination(const QString& id)
{
    // The destination lives on the heap, so the returned reference stays valid while other
    // destinations come and go, until this one is removed.
    auto& slot = m_destinations[id];
    if (!slot)
        slot = std::make_unique<Destination>(id, m_sampleRate, m_channelCount, m_maxRenderFrames);
    return *slot;
}

RoutingEngine::Destination* RoutingEngine::destination(const QString& id)
{
    auto it = m_destinations.find(id);
    return it == m_destinations.end() ? nullptr : it->second.get();
}

MasterChainEngine* RoutingEngine::destinationEngine(const QString& id)
{
    auto* destination = this->destination(id);
    return destination ? &destination->m_engine : nullptr;
}

const MasterChainEngine* RoutingEngine::destinationEngine(const QString& id) const
{
    const auto it = m_destinations.find(id);
    return it == m_destinations.end() ? nullptr : &it->second->m_engine;
}

void RoutingEngine::removeDestination(const QString& id)
{
    auto it = m_destinations.find(id);
    if (it == m_destinations.end())
        return;
    // Holding the destination locally keeps its engine usable below, and also keeps `id` valid if
    // the caller passed the reference returned by Destination::id().
    std::unique_ptr<Destination> destination = std::move(it->second);
    m_destinations.erase(it);
    // Only sources that had an edge here publish again; the others are spared a swap and its wait.
    // After this loop no splitter writes towards the engine being stopped.
    for (auto& [sourceID, source] : m_sources)
        if (source->edgeRings.erase(id) > 0)
            source->publishRings();
    destination->m_engine.stop();
    destination->m_output.destroyAggregate();
}

bool RoutingEngine::isConnected(const QString& source, const QString& destination) const
{
    auto it = m_sources.find(source);
    return it != m_sources.end() && it->second->edgeRings.count(destination) > 0;
}

void RoutingEngine::connect(const QString& sourceID, const QString& destinationID)
{
    auto it = m_sources.find(sourceID);
    auto* destination = this->destination(destinationID);
    // A repeated connect stops here, so an edge never gets a second input under the same name.
    if (it == m_sources.end() || !destination || it->second->edgeRings.count(destinationID) > 0)
        return;
    Source& source = *it->second;
    // The input takes the source's current gain, so a gain set before connecting is not lost. It
    // exists before publishRings lets the producer write to its ring.
    source.edgeRings[destinationID]
        = destination->m_engine.addInput(edgeInputID(sourceID, destinationID), source.gain);
    source.publishRings();
}

void RoutingEngine::disconnect(const QString& sourceID, const QString& destinationID)
{
    auto it = m_sources.find(sourceID);
    auto* destination = this->destination(destinationID);
    if (it == m_sources.end() || !destination || it->second->edgeRings.count(destinationID) == 0)
        return;
    Source& source = *it->second;
    // The producer stops feeding the ring before the input that drains it goes.
    source.edgeRings.erase(destinationID);
    source.publishRings();
    destination->m_engine.removeInput(edgeInputID(sourceID, destinationID));
}

void RoutingEngine::setSourceGain(const QString& sourceID, float gain)
{
    auto it = m_sources.find(sourceID);
    if (it == m_sources.end())
        return;
    // Stored even when the source has no edges, since connect reads it for edges made later.
    it->second->gain = gain;
    for (const auto& [destinationID, ring] : it->second->edgeRings)
        if (auto* destination = this->destination(destinationID))
            destination->m_engine.setGain(edgeInputID(sourceID, destinationID), gain);
}

void RoutingEngine::setOutputs(const QStringList& uids, const QString& destinationID)
{
    // Only recorded here, like the preferred clock and drift settings; startDestination reads all
    // three, so a change takes effect at the next start.
    if (auto* destination = this->destination(destinationID))
        destination->m_outputUIDs = uids;
}

void RoutingEngine::setPreferredClock(const std::optional<QString>& uid, const QString& destinationID)
{
    if (auto* destination = this->destination(destinationID))
        destination->m_preferredClockUID = uid;
}

void RoutingEngine::setDriftEnabled(bool enabled, const QString& uid, const QString& destinationID)
{
    if (auto* destination = this->destination(destinationID))
        destination->m_driftEnabled[uid] = enabled;
}

void RoutingEngine::startDestination(const QString& id, const std::optional<QString>& preferredMain)
{
    auto* destination = this->destination(id);
    if (!destination || destination->m_outputUIDs.isEmpty())
        return;
    // The destination's own clock choice wins over the caller's. With "A" stored and "B" passed,
    // "A" is used; with nothing stored, "B" is.
    const std::optional<QString> main
        = destination->m_preferredClockUID ? destination->m_preferredClockUID : preferredMain;
    // Resolved before anything is drained or started, so if this throws, the rings and the engine
    // are left as they were.
    const auto resolution
        = destination->m_output.resolve(destination->m_outputUIDs, main, destination->m_driftEnabled);
    // Splitters keep writing to a stopped destination's rings. Without this, playback would begin
    // with old audio, up to 32768 frames per edge, about 0.68 seconds at 48 kHz.
    drainInputs(id);
    destination->m_engine.start(resolution.deviceID);
}

void RoutingEngine::stopDestination(const QString& id)
{
    if (auto* destination = this->destination(id)) {
        // The engine stops before the aggregate it may be playing through is destroyed. Edges and
        // settings remain, so startDestination can bring the destination back as it was.
        destination->m_engine.stop();
        destination->m_output.destroyAggregate();
    }
}

// Only while the destination's engine is stopped: its inputs are the rings' consumers.
void RoutingEngine::drainInputs(const QString& destinationID)
{
    for (const auto& [sourceID, source] : m_sources)
        if (auto it = source->edgeRings.find(destinationID); it != source->edgeRings.end())
            it->second->drain();
}

std::uint64_t RoutingEngine::underrunCount() const
{
    // Sums the destinations that exist now, so removing one takes its count out of the total.
    std::uint64_t total = 0;
    for (const auto& [id, destination] : m_destinations)
        total += destination->m_engine.underrunCount();
    return total;
}

std::uint64_t RoutingEngine::shortReadFrameCount() const
{
    std::uint64_t total = 0;
    for (const auto& [id, destination] : m_destinations)
        total += destination->m_engine.shortReadFrameCount();
    return total;
}

void RoutingEngine::resetUnderrunCount()
{
    for (auto& [id, destination] : m_destinations)
        destination->m_engine.resetUnderrunCount();
}

} // namespace olbrix
