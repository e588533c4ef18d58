#pragma once

#include "platform/midi/MidiTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace midi {

// What answers midi::'s calls: the in-process service, or the desktop's MIDI graph. Every method
// may be called from any thread; blocks run on the client's own receive thread.
class Backend {
public:
    virtual ~Backend() = default;

    virtual Status clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient) = 0;
    virtual Status clientDispose(ClientRef client) = 0;
    virtual Status destinationCreate(ClientRef client, const std::string& name, Protocol protocol,
        ReceiveBlock receive, EndpointRef* outDestination)
        = 0;
    virtual Status inputPortCreate(
        ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive, PortRef* outPort)
        = 0;
    virtual Status portConnectSource(PortRef port, EndpointRef source) = 0;
    virtual Status portDisconnectSource(PortRef port, EndpointRef source) = 0;
    // In a stable order: the order in which they appeared.
    virtual std::vector<EndpointRef> sources() = 0;
    virtual std::vector<EndpointRef> destinations() = 0;
    virtual Status objectName(ObjectRef object, std::string* outName) = 0;
};

// Puts a backend behind midi::'s calls (none: the in-process service again). Any thread; calls
// already running finish on the backend they started on, which they keep alive.
void installBackend(std::shared_ptr<Backend> backend);
// Never null.
std::shared_ptr<Backend> installedBackend();

} // namespace midi
