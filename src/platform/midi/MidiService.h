/*
 * Declares the in-process backend together with the controls that play the part of MIDI gear. Both
 * sides work on the same maps under one mutex, so a source added through the emulation calls shows
 * up at once in the Backend calls. Helpers ending in Locked, and the other private ones that read
 * or change the maps, expect the caller to hold that mutex.
 */
#pragma once

#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/midi/MidiTypes.h"
#include "platform/midi/ReceiveThread.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace midi::detail {

// The one in-process MIDI service behind midi:: and midi::emulation::. Thread-safe; no block
// is ever called with the lock held.
class MidiService final : public Backend {
public:
    static MidiService& shared();

    Status clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient) override;
    Status clientDispose(ClientRef client) override;
    Status destinationCreate(ClientRef client, const std::string& name, Protocol protocol,
        ReceiveBlock receive, EndpointRef* outDestination) override;
    Status inputPortCreate(ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive,
        PortRef* outPort) override;
    Status portConnectSource(PortRef port, EndpointRef source) override;
    Status portDisconnectSource(PortRef port, EndpointRef source) override;
    std::vector<EndpointRef> sources() override;
    std::vector<EndpointRef> destinations() override;
    Status objectName(ObjectRef object, std::string* outName) override;

    EndpointRef addSource(const std::string& name);
    Status removeSource(EndpointRef source);
    Status sendFromSource(EndpointRef source, std::span<const std::byte> eventList);
    Status sendToDestination(EndpointRef destination, std::span<const std::byte> eventList);
    EndpointRef findDestination(const std::string& name);
    void failCall(emulation::Call call, Status status);
    void refuseConnection(EndpointRef source, Status status);
    void clearFaults();
    void drain();
    std::size_t clientCount();
    std::size_t portCount();
    std::size_t connectionCount();
    void reset();

private:
    // Owns nothing directly but its thread; ports and destinations point back to it through their
    // owner ref and are removed with it.
    struct Client {
        std::string name;
        // May be empty, in which case the client gets no notifications.
        NotifyBlock notify;
        // Shared so that drain() and disposal can hold it beyond the life of this record, after
        // the mutex is released.
        std::shared_ptr<ReceiveThread> thread;
    };
    struct Destination {
        std::string name;
        // Picks the receive thread that runs the block, and marks what goes when that client is
        // disposed.
        ClientRef owner;
        ReceiveBlock receive;
    };
    struct Port {
        std::string name;
        ClientRef owner;
        ReceiveBlock receive;
        // Holds existing sources only: connecting checks for them and removeSource() erases them
        // from every port.
        std::set<EndpointRef> sources;
    };
    struct Source {
        std::string name;
    };

    ObjectRef nextRef();
    // The status injected for this kind of call, or none when it should proceed.
    std::optional<Status> faultFor(emulation::Call call) const;
    Status validateProtocol(Protocol protocol) const;
    // What creating an endpoint that receives for `client` checks first; none when it may.
    std::optional<Status> receiverRefusal(emulation::Call call, ClientRef client, Protocol protocol) const;
    void notifyAllLocked(NotificationId change, EndpointRef endpoint);
    void deliverLocked(ClientRef owner, const ReceiveBlock& receive, std::span<const std::byte> eventList);
    // Returns the thread for the caller to stop once unlocked; null when there is no such client.
    std::shared_ptr<ReceiveThread> removeClientLocked(ClientRef client);

    // Guards every member below. Posting takes a receive thread's own mutex while this one is
    // held, so code holding that inner mutex must not call back into the service.
    std::mutex m_mutex;
    // The last ref given out. It only grows, so refs aren't reused after a removal or reset().
    ObjectRef m_lastRef = 0x1000;
    std::map<ClientRef, Client> m_clients;
    std::map<EndpointRef, Destination> m_destinations; // ids grow, so map order is creation order
    std::map<PortRef, Port> m_ports;
    std::map<EndpointRef, Source> m_sources;
    std::map<emulation::Call, Status> m_failedCalls;
    // Entries go with clearFaults(), reset() or the removal of their source.
    std::map<EndpointRef, Status> m_refusedSources;
};

} // namespace midi::detail
