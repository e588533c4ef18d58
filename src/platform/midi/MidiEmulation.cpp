#include "platform/midi/MidiEmulation.h"

#include "platform/midi/MidiService.h"

namespace midi::emulation {

namespace {
detail::MidiService& service()
{
    return detail::MidiService::shared();
}
} // namespace

EndpointRef addSource(const std::string& name)
{
    return service().addSource(name);
}
Status removeSource(EndpointRef source)
{
    return service().removeSource(source);
}

Status sendFromSource(EndpointRef source, std::span<const std::byte> eventList)
{
    return service().sendFromSource(source, eventList);
}

Status sendToDestination(EndpointRef destination, std::span<const std::byte> eventList)
{
    return service().sendToDestination(destination, eventList);
}

EndpointRef findDestination(const std::string& name)
{
    return service().findDestination(name);
}
void failCall(Call call, Status status)
{
    service().failCall(call, status);
}
void refuseConnection(EndpointRef source, Status status)
{
    service().refuseConnection(source, status);
}
void clearFaults()
{
    service().clearFaults();
}
void drain()
{
    service().drain();
}
std::size_t clientCount()
{
    return service().clientCount();
}
std::size_t portCount()
{
    return service().portCount();
}
std::size_t connectionCount()
{
    return service().connectionCount();
}
void reset()
{
    service().reset();
}

} // namespace midi::emulation
