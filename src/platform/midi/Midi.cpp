#include "platform/midi/Midi.h"

#include "platform/midi/MidiService.h"

namespace midi {

namespace {
detail::MidiService& service()
{
    return detail::MidiService::shared();
}

EndpointRef at(const std::vector<EndpointRef>& refs, std::size_t index)
{
    return index < refs.size() ? refs[index] : 0;
}
} // namespace

Status clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient)
{
    return service().clientCreate(name, std::move(notify), outClient);
}

Status clientDispose(ClientRef client)
{
    return service().clientDispose(client);
}

Status destinationCreate(ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive,
    EndpointRef* outDestination)
{
    return service().destinationCreate(client, name, protocol, std::move(receive), outDestination);
}

Status inputPortCreate(
    ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive, PortRef* outPort)
{
    return service().inputPortCreate(client, name, protocol, std::move(receive), outPort);
}

Status portConnectSource(PortRef port, EndpointRef source)
{
    return service().portConnectSource(port, source);
}

Status portDisconnectSource(PortRef port, EndpointRef source)
{
    return service().portDisconnectSource(port, source);
}

std::size_t numberOfSources()
{
    return service().sources().size();
}
EndpointRef getSource(std::size_t index)
{
    return at(service().sources(), index);
}
std::size_t numberOfDestinations()
{
    return service().destinations().size();
}
EndpointRef getDestination(std::size_t index)
{
    return at(service().destinations(), index);
}

Status objectName(ObjectRef object, std::string* outName)
{
    return service().objectName(object, outName);
}

} // namespace midi
