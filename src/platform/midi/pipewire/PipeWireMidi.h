#pragma once

#include "platform/midi/MidiBackend.h"

#include <chrono>
#include <memory>
#include <string>

namespace midi::pipewire {

// The desktop's MIDI graph behind midi::'s calls. A virtual destination and an input port are each
// a PipeWire node with one MIDI input port, named as the caller names them; the sources are the
// MIDI output ports of other nodes (hardware bridges and programs), in the order they appeared;
// connecting a port to a source links the two. Setup notifications follow the daemon's registry.
// When the daemon goes away every source goes (and is announced so); when it is back the nodes
// are made again. Refusals are PipeWire's negative errno values; an input port is not linked to a
// source that already feeds one of our destinations (-EEXIST: it would hear everything twice).
// Any thread but PipeWire's loop.
class PipeWireMidi final : public Backend {
public:
    struct Options {
        std::string appName = "OLBRIX";
        std::string appID;
        std::chrono::milliseconds connectTimeout { 500 };
    };

    // None, with the reason in `error`, when no daemon answers in time.
    static std::shared_ptr<PipeWireMidi> connect(const Options& options, std::string* error);
    ~PipeWireMidi() override;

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

    struct State;

private:
    explicit PipeWireMidi(std::unique_ptr<State> state);
    Status receiverCreate(ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive,
        bool isPort, ObjectRef* outRef);

    std::unique_ptr<State> m_state;
};

} // namespace midi::pipewire
