#pragma once

#include "app/chain/MixChannel.h"
#include "audio/DeviceInputSession.h"
#include "audio/ProcessTapSession.h"

#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace olbrix {

class CapturePermission;
class RoutingEngine;
class SignalSplitter;

// The open audio of the mix's sources: one process tap or input capture per open source, writing
// into that source's splitter in the routing engine and feeding the destinations it is routed to.
// The mix controller owns it; the routing engine and the permission record outlive it.
// Main thread only.
class MixSourceSessions {
public:
    MixSourceSessions(RoutingEngine& routing, CapturePermission& capturePermission);

    // Throws the tap's or capture's failure; leaves nothing half-open.
    void open(const MixChannel& channel);
    void close(const QString& sourceID);
    // Forgets every session, closed or not (after each source was closed, or at the end).
    void clear();
    bool isOpen(const QString& sourceID) const;
    QSet<QString> openIDs() const;
    // The open capture of an input-device source, if any.
    const DeviceInputSession* inputSession(const QString& sourceID) const;
    // Each open source's linear peak since the last call.
    std::map<QString, float> consumePeaks(const std::vector<MixChannel>& channels);

private:
    void openInput(const MixChannel& channel, const std::shared_ptr<SignalSplitter>& splitter);
    void openTap(const MixChannel& channel, const std::shared_ptr<SignalSplitter>& splitter);

    RoutingEngine& m_routing;
    CapturePermission& m_capturePermission;
    std::map<QString, std::unique_ptr<ProcessTapSession>> m_tapSessions;
    std::map<QString, std::unique_ptr<DeviceInputSession>> m_inputSessions;
};

} // namespace olbrix
