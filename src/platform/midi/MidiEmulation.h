#pragma once

#include "platform/midi/MidiTypes.h"

#include <cstddef>
#include <span>
#include <string>

// The other side of the emulated MIDI service: what MIDI gear and other software do to it.
// Tests (and a future real backend) drive it. Any thread, except where said.
namespace midi::emulation {

enum class Call {
    clientCreate,
    destinationCreate,
    inputPortCreate,
    portConnectSource,
};

// Plugs in a source; every client hears objectAdded and then setupChanged.
EndpointRef addSource(const std::string& name);

// Unplugs a source: its connections go, every client hears objectRemoved and setupChanged.
Status removeSource(EndpointRef source);

// Delivers one event list, as given, to every port connected to the source.
Status sendFromSource(EndpointRef source, std::span<const std::byte> eventList);

// Delivers one event list, as given, to a destination.
Status sendToDestination(EndpointRef destination, std::span<const std::byte> eventList);

// Finds a destination by name; 0 when none.
EndpointRef findDestination(const std::string& name);

// Every later call of that kind fails with the status, until clearFaults().
void failCall(Call call, Status status);
// Connecting any port to this source fails with the status, until clearFaults().
void refuseConnection(EndpointRef source, Status status);
void clearFaults();

// Waits until every receive thread has run what was queued before the call.
// Not from a receive thread.
void drain();

std::size_t clientCount();
std::size_t portCount();
std::size_t connectionCount();

// Disposes every client and source and clears the faults. Not from a receive thread.
void reset();

} // namespace midi::emulation
