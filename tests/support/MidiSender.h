#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace olbrix::test {

/// Another program's MIDI output port: a PipeWire client of its own (own loop and connection) with
/// one node `name` that has one "8 bit raw midi" output port "output". What `send` is given goes
/// out, one control per call, in the node's next cycles (while something is linked to it). The node
/// goes with the object. Any thread.
class MidiSender {
public:
    explicit MidiSender(const std::string& name);
    ~MidiSender();
    MidiSender(const MidiSender&) = delete;
    MidiSender& operator=(const MidiSender&) = delete;

    /// False when the daemon did not take the node.
    bool ready() const;
    /// One event of raw MIDI 1.0 bytes, sent as they are.
    void send(std::vector<std::uint8_t> bytes);
    /// How many events went out so far.
    std::size_t sent() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace olbrix::test
