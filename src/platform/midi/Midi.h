#pragma once

#include "platform/midi/MidiTypes.h"

#include <cstddef>
#include <string>

// The call surface of the emulated MIDI service. Every call may be made from any thread; the
// blocks given to a client run on that client's own receive thread, one at a time.
namespace midi {

// Creates a client with its receive thread; notify (may be empty) hears setup changes.
Status clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient);

// Disposes the client with every destination and port it made. Once it returns, none of the
// client's blocks runs again (unless it was called from that client's own receive thread, where
// the running block finishes first).
Status clientDispose(ClientRef client);

// A destination other software can send to; its events arrive in receive.
Status destinationCreate(ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive,
    EndpointRef* outDestination);

// A port that hears every source connected to it.
Status inputPortCreate(
    ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive, PortRef* outPort);

Status portConnectSource(PortRef port, EndpointRef source);
Status portDisconnectSource(PortRef port, EndpointRef source);

// The system's sources and destinations in creation order; get… gives 0 past the end.
std::size_t numberOfSources();
EndpointRef getSource(std::size_t index);
std::size_t numberOfDestinations();
EndpointRef getDestination(std::size_t index);

Status objectName(ObjectRef object, std::string* outName);

} // namespace midi
