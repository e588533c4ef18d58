/*
 * Lets tests and emulated gear act on the MIDI system from outside, by forwarding each call to the
 * shared in-process service. Nothing is kept here: sources, faults and counts live in that
 * service, and locking happens there too.
 */
#include "platform/midi/MidiEmulation.h"

#include "platform/midi/MidiService.h"

namespace midi::emulation {

namespace {
// Goes straight to the shared MidiService rather than through installedBackend(), so these calls
// keep reaching the in-process service even while another backend is installed.
detail::MidiService& emulatedService()
{
    return detail::MidiService::shared();
}
} // namespace

EndpointRef addSource(const std::string& name)
{
    return emulatedService().addSource(name);
}
Status removeSource(EndpointRef source)
{
    return emulatedService().removeSource(source);
}

// Success means the list was queued for the connected ports; call drain() before checking what
// their blocks received.
Status sendFromSource(EndpointRef source, std::span<const std::byte> eventList)
{
    return emulatedService().sendFromSource(source, eventList);
}

Status sendToDestination(EndpointRef destination, std::span<const std::byte> eventList)
{
    return emulatedService().sendToDestination(destination, eventList);
}

EndpointRef findDestination(const std::string& name)
{
    return emulatedService().findDestination(name);
}
void failCall(Call call, Status status)
{
    emulatedService().failCall(call, status);
}
void refuseConnection(EndpointRef source, Status status)
{
    emulatedService().refuseConnection(source, status);
}
void clearFaults()
{
    emulatedService().clearFaults();
}
void drain()
{
    emulatedService().drain();
}
std::size_t clientCount()
{
    return emulatedService().clientCount();
}
std::size_t portCount()
{
    return emulatedService().portCount();
}
std::size_t connectionCount()
{
    return emulatedService().connectionCount();
}
void reset()
{
    emulatedService().reset();
}

} // namespace midi::emulation
