#pragma once

#include "platform/midi/pipewire/MidiInputReader.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pw_core;
struct pw_filter;
struct pw_loop;
struct spa_source;
struct spa_io_position;

namespace midi::pipewire {

// One PipeWire node with MIDI input ports ("8 bit raw midi") that other nodes link to. What arrives
// becomes MIDI 1.0 event lists (MidiInputReader), each port read through a parser of its own: PipeWire merges
// what several links bring to one port event by event, so a node that must keep its sources apart gives each
// one a port (`addPort`). A destination has one port, "input", that any program may link to. The ports are
// read on PipeWire's real-time thread, which only copies the bytes into a ring and wakes the loop; everything
// else (every method, the destructor and `deliver`) runs on the PipeWire loop or with it locked.
class MidiInputNode {
public:
    // One event list with at least one packet.
    using Deliver = std::function<void(std::vector<std::byte> eventList)>;
    static constexpr std::uint32_t kMaxPorts = MidiEventRing::kMaxSources;
    // The name of a destination's one port.
    static constexpr const char* kDestinationPort = "input";

    // None, with PipeWire's negative errno in `result`, when the node cannot be made. A destination
    // has its port from the start; a node for several sources starts without one.
    static std::unique_ptr<MidiInputNode> create(
        pw_core* core, const std::string& name, bool destination, Deliver deliver, int* result);
    ~MidiInputNode();
    MidiInputNode(const MidiInputNode&) = delete;
    MidiInputNode& operator=(const MidiInputNode&) = delete;

    // The node's global id; none (SPA_ID_INVALID) until the daemon has it.
    std::uint32_t nodeID() const;

    // A new input port named `portName` (the daemon lists it a moment later): its slot, or
    // PipeWire's negative errno.
    int addPort(const std::string& portName);
    // Removes a port added before; what it brought so far is delivered first.
    void removePort(int slot);

    struct Events;

private:
    explicit MidiInputNode(Deliver deliver);
    // Real-time thread.
    void process(const spa_io_position* position);
    // Loop thread.
    void drain();
    int addPortAt(std::uint32_t slot, const std::string& portName);

    Deliver m_deliver;
    pw_filter* m_filter = nullptr;
    // The ports by slot, shared with the real-time thread; `m_used` bounds the slots it looks at.
    std::array<std::atomic<void*>, kMaxPorts> m_ports {};
    std::atomic<std::uint32_t> m_used { 0 };
    struct Hook;
    std::unique_ptr<Hook> m_hook;
    MidiInputReader m_reader;
    pw_loop* m_loop = nullptr;
    pw_loop* m_dataLoop = nullptr;
    spa_source* m_wake = nullptr;
};

} // namespace midi::pipewire
