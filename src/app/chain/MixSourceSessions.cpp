/*
 * Opens and closes the audio behind each source, tying a capture session to a splitter in the
 * routing engine. `open` adds the source to the engine first, starts a tap or an input capture
 * that writes into the splitter, and connects the routes last. A session enters its map only once
 * activated, so the maps hold the open sources and answer every query. Closing runs the other way:
 * the session stops, then the source leaves the engine.
 */
#include "app/chain/MixSourceSessions.h"

#include "app/chain/MixMeter.h"
#include "app/permissions/CapturePermission.h"
#include "audio/RoutingEngine.h"

namespace olbrix {

namespace {
constexpr double kInputTargetRate = 48000;
} // namespace

MixSourceSessions::MixSourceSessions(RoutingEngine& routing, CapturePermission& capturePermission)
    : m_routing(routing)
    , m_capturePermission(capturePermission)
{
}

void MixSourceSessions::open(const MixChannel& channel)
{
    const QString& sourceID = channel.id;
    const auto splitter = m_routing.addSource(sourceID);
    // Set before the session starts, so the first audio already comes through at the channel's
    // gain.
    m_routing.setSourceGain(sourceID, channel.gain);
    if (std::holds_alternative<InputDeviceSource>(channel.kind))
        openInput(channel, splitter);
    else
        openTap(channel, splitter);
    // Reached only when the session was activated, as a failure throws past it. Destinations the
    // engine does not have are skipped, so their routes are not made here.
    for (const QString& destinationID : channel.destinationIDs) {
        if (m_routing.destination(destinationID))
            m_routing.connect(sourceID, destinationID);
    }
}

void MixSourceSessions::openInput(const MixChannel& channel, const std::shared_ptr<SignalSplitter>& splitter)
{
    const auto& device = std::get<InputDeviceSource>(channel.kind);
    auto session = std::make_unique<DeviceInputSession>(device.deviceID, splitter, kInputTargetRate);
    try {
        session->activate();
    } catch (...) {
        // The session is not in the map yet, so undoing a failed start means ending it and taking
        // back the source `open` added. The caller then gets the original exception.
        session->invalidate();
        m_routing.removeSource(channel.id);
        throw;
    }
    m_inputSessions[channel.id] = std::move(session);
}

void MixSourceSessions::openTap(const MixChannel& channel, const std::shared_ptr<SignalSplitter>& splitter)
{
    auto session = std::make_unique<ProcessTapSession>(
        ProcessTapSession::TapTarget::of(channel.kind), splitter, ProcessTapSession::MuteMode::engaged);
    // The outcome of the latest tap decides the capture permission's recorded status; input
    // captures leave it alone.
    try {
        session->activate();
    } catch (...) {
        session->invalidate();
        m_routing.removeSource(channel.id);
        m_capturePermission.setStatus(CapturePermission::Status::denied);
        throw;
    }
    m_tapSessions[channel.id] = std::move(session);
    m_capturePermission.setStatus(CapturePermission::Status::authorized);
}

void MixSourceSessions::close(const QString& sourceID)
{
    if (const auto tap = m_tapSessions.find(sourceID); tap != m_tapSessions.end()) {
        // The session must stop before the source it writes into is removed below. For an id with
        // no session both lookups miss and only the engine is asked to remove it.
        tap->second->invalidate();
        m_tapSessions.erase(tap);
    }
    if (const auto input = m_inputSessions.find(sourceID); input != m_inputSessions.end()) {
        input->second->invalidate();
        m_inputSessions.erase(input);
    }
    m_routing.removeSource(sourceID);
}

void MixSourceSessions::clear()
{
    // Neither calls `invalidate` nor removes sources from the routing engine; `close` does both,
    // one source at a time.
    m_tapSessions.clear();
    m_inputSessions.clear();
}

bool MixSourceSessions::isOpen(const QString& sourceID) const
{
    return m_tapSessions.contains(sourceID) || m_inputSessions.contains(sourceID);
}

QSet<QString> MixSourceSessions::openIDs() const
{
    QSet<QString> ids;
    for (const auto& [id, session] : m_tapSessions)
        ids.insert(id);
    for (const auto& [id, session] : m_inputSessions)
        ids.insert(id);
    return ids;
}

const DeviceInputSession* MixSourceSessions::inputSession(const QString& sourceID) const
{
    const auto input = m_inputSessions.find(sourceID);
    // The map keeps ownership, so the pointer holds only until this source is closed or the
    // sessions are cleared.
    return input == m_inputSessions.end() ? nullptr : input->second.get();
}

std::map<QString, float> MixSourceSessions::consumePeaks(const std::vector<MixChannel>& channels)
{
    std::map<QString, float> peaks;
    // A source that is not open gets no entry, rather than a peak of 0. A session whose channel is
    // not in the list is not read, so its peak stays for a later call.
    for (const MixChannel& channel : channels) {
        if (std::holds_alternative<InputDeviceSource>(channel.kind)) {
            if (const auto input = m_inputSessions.find(channel.id); input != m_inputSessions.end())
                peaks[channel.id] = input->second->consumePeak();
        } else if (const auto tap = m_tapSessions.find(channel.id); tap != m_tapSessions.end()) {
            peaks[channel.id] = tapMeterPeak(tap->second->consumeStats());
        }
    }
    return peaks;
}

} // namespace olbrix
