#pragma once

#include "platform/hal/TapDescription.h"
#include "platform/hal/pipewire/Graph.h"
#include "platform/hal/pipewire/TapRules.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct pw_impl_module;
struct pw_proxy;

namespace hal::pipewire {

class PipeWireConnection;

/// The PipeWire side of process taps: each tap's private null sink, the streams moved to it with
/// the "target.object" metadata (which the session manager keeps across default changes, unlike
/// links), and the loopbacks that keep a tapped stream audible at its former output while it must
/// be heard there; and the links from the streams it takes straight to the streams that read it.
/// Every method runs with the loop locked (or on the loop thread).
class TapRouting {
public:
    TapRouting(PipeWireConnection& connection, std::int32_t ownPid);
    ~TapRouting();
    TapRouting(const TapRouting&) = delete;
    TapRouting& operator=(const TapRouting&) = delete;

    /// Makes the tap's sink and waits for the daemon to have it; false when it cannot.
    bool add(ObjectID id, const TapDescription& description, std::vector<std::int32_t> pids);
    /// Moves every stream back, removes the loopbacks and the sink.
    void remove(ObjectID id);
    void removeAll();
    /// A new description for a live tap (mute behaviour, processes): applied on the next graph.
    void update(ObjectID id, const TapDescription& description, std::vector<std::int32_t> pids);
    /// How many started procedures read the tap now.
    void addReader(ObjectID id, int delta);

    /// After every graph change: moves the streams a tap takes that are not moved yet, forgets
    /// the ones that went, and keeps the loopbacks the mute behaviours ask for.
    void apply(const Graph& graph);
    /// At connection: removes private sinks and stream targets a run that ended badly left.
    void removeLeftovers(const Graph& graph);
    /// The daemon went away: every proxy and loopback is gone with it.
    void lost();

    /// The streams a tap holds now (node ids), for tests and diagnostics.
    std::vector<std::uint32_t> movedStreams(ObjectID id) const;

private:
    struct Moved {
        std::string formerOutput;
        std::optional<std::string> formerTarget;
    };
    struct Tap {
        TapDescription description;
        TapSelection selection;
        std::string sinkName;
        pw_proxy* sink = nullptr;
        int readers = 0;
        std::map<std::uint32_t, Moved> moved;
        std::map<std::string, pw_impl_module*> loopbacks;
        std::map<PortLink, pw_proxy*> readerLinks;
    };

    void moveBack(std::uint32_t node, const Moved& moved);
    void keepLoopbacks(Tap& tap, const Graph& graph);
    void dropLoopbacks(Tap& tap);
    void keepReaderLinks(Tap& tap, const Graph& graph);
    static void dropReaderLinks(Tap& tap);
    bool loopbackWanted(const Tap& tap) const;

    PipeWireConnection& m_connection;
    std::int32_t m_ownPid;
    std::map<ObjectID, Tap> m_taps;
    int m_loopbackCount = 0;
};

} // namespace hal::pipewire
