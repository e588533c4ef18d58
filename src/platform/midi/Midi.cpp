/*
 * Forwards each free function to whichever backend is current, looked up anew on every call. An
 * installed backend takes precedence, and the in-process service stands in when there is none. The
 * only state here is that one pointer, so handles belong to the backend that issued them, and a
 * backend should be installed before the first client is made.
 */
#include "platform/midi/Midi.h"

#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiService.h"

#include <mutex>

namespace midi {

namespace {
// Guards the pointer only; calls into the backend run without it.
std::mutex g_backendMutex;
std::shared_ptr<Backend> g_backend;

std::shared_ptr<Backend> service()
{
    return installedBackend();
}

EndpointRef at(const std::vector<EndpointRef>& refs, std::size_t index)
{
    // The result is copied out, so it stays valid after the list is gone.
    return index < refs.size() ? refs[index] : 0;
}
} // namespace

// Installing null brings the in-process service back.
void installBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

// Returns a shared copy, so a backend replaced during a call lives until that call has finished
// with it. The fallback pointer owns nothing, so dropping it never deletes the service.
std::shared_ptr<Backend> installedBackend()
{
    std::lock_guard lock(g_backendMutex);
    if (g_backend)
        return g_backend;
    // The in-process service lives as long as the program: nothing to own.
    return std::shared_ptr<Backend>(std::shared_ptr<Backend>(), &detail::MidiService::shared());
}

Status clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient)
{
    return service()->clientCreate(name, std::move(notify), outClient);
}

Status clientDispose(ClientRef client)
{
    return service()->clientDispose(client);
}

Status destinationCreate(ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive,
    EndpointRef* outDestination)
{
    return service()->destinationCreate(client, name, protocol, std::move(receive), outDestination);
}

Status inputPortCreate(
    ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive, PortRef* outPort)
{
    return service()->inputPortCreate(client, name, protocol, std::move(receive), outPort);
}

Status portConnectSource(PortRef port, EndpointRef source)
{
    return service()->portConnectSource(port, source);
}

Status portDisconnectSource(PortRef port, EndpointRef source)
{
    return service()->portDisconnectSource(port, source);
}

std::size_t numberOfSources()
{
    return service()->sources().size();
}
EndpointRef getSource(std::size_t index)
{
    // The list is asked for again on each call, so it may have shrunk since numberOfSources; an
    // index that no longer fits gives 0.
    return at(service()->sources(), index);
}
std::size_t numberOfDestinations()
{
    return service()->destinations().size();
}
EndpointRef getDestination(std::size_t index)
{
    return at(service()->destinations(), index);
}

Status objectName(ObjectRef object, std::string* outName)
{
    return service()->objectName(object, outName);
}

} // namespace midi
