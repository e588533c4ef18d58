#pragma once

#include "audio/AudioRingBuffer.h"
#include "audio/MasterChainEngine.h"
#include "audio/MultiOutputDevice.h"
#include "audio/SignalSplitter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace olbrix {

// The audio side of the mix: sources (each a splitter that a tap or input session writes into),
// destinations (each a chain engine and the output device it resolves to), and one ring per
// routed source-to-destination edge, written by the source's splitter and drained by the
// destination engine's input named "<source>-><destination>".
//
// Main thread only. The audio side touches only what it was handed: splitters on capture
// threads, chain engines' inputs on their render threads.
class RoutingEngine {
public:
    static constexpr std::int64_t kEdgeRingFrames = 32768;

    class Destination {
    public:
        Destination(QString id, double sampleRate, std::int64_t channelCount, std::int64_t maxRenderFrames);

        const QString& id() const { return m_id; }
        MasterChainEngine& engine() { return m_engine; }
        const MasterChainEngine& engine() const { return m_engine; }
        MultiOutputDevice& output() { return m_output; }
        const QStringList& outputUIDs() const { return m_outputUIDs; }
        const std::optional<QString>& preferredClockUID() const { return m_preferredClockUID; }
        const QHash<QString, bool>& driftEnabled() const { return m_driftEnabled; }

    private:
        friend class RoutingEngine;
        QString m_id;
        MasterChainEngine m_engine;
        MultiOutputDevice m_output;
        QStringList m_outputUIDs;
        std::optional<QString> m_preferredClockUID;
        QHash<QString, bool> m_driftEnabled;
    };

    RoutingEngine(double sampleRate, std::int64_t channelCount, std::int64_t maxRenderFrames);
    ~RoutingEngine();
    RoutingEngine(const RoutingEngine&) = delete;
    RoutingEngine& operator=(const RoutingEngine&) = delete;

    // The source's splitter, creating the source (gain 1.0, no edges) when new.
    std::shared_ptr<SignalSplitter> addSource(const QString& id);
    std::shared_ptr<SignalSplitter> sink(const QString& sourceID) const;
    void removeSource(const QString& id);

    Destination& addDestination(const QString& id);
    Destination* destination(const QString& id);
    MasterChainEngine* destinationEngine(const QString& id);
    const MasterChainEngine* destinationEngine(const QString& id) const;
    // Stops its engine and destroys its aggregate, after taking every edge into it away.
    void removeDestination(const QString& id);

    bool isConnected(const QString& source, const QString& destination) const;
    void connect(const QString& source, const QString& destination);
    void disconnect(const QString& source, const QString& destination);
    void setSourceGain(const QString& source, float gain);

    void setOutputs(const QStringList& uids, const QString& destination);
    void setPreferredClock(const std::optional<QString>& uid, const QString& destination);
    void setDriftEnabled(bool enabled, const QString& uid, const QString& destination);

    // Resolves the outputs and starts the destination's engine; a destination without outputs is
    // left stopped. Throws what the output resolution or the engine's start throws.
    void startDestination(const QString& id, const std::optional<QString>& preferredMain);
    void stopDestination(const QString& id);

    // Cycles, per edge, that found the edge's ring empty.
    std::uint64_t underrunCount() const;
    // Frames of silence padded into cycles whose edge ring held too little.
    std::uint64_t shortReadFrameCount() const;
    // Zeroes both counts.
    void resetUnderrunCount();

    static std::string edgeInputID(const QString& source, const QString& destination);

private:
    struct Source {
        QString id;
        std::shared_ptr<SignalSplitter> splitter;
        std::map<QString, std::shared_ptr<AudioRingBuffer>> edgeRings;
        float gain = 1.0f;

        void publishRings() const;
    };

    void drainInputs(const QString& destination);

    double m_sampleRate;
    std::int64_t m_channelCount;
    std::int64_t m_maxRenderFrames;
    std::map<QString, std::unique_ptr<Source>> m_sources;
    std::map<QString, std::unique_ptr<Destination>> m_destinations;
};

} // namespace olbrix
