#pragma once

#include "platform/oslog/Logger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace au::lv2 {

class Unit;

// What passes between a plug-in and its own editor, wherever the editor runs (in OLBRIX, or in the
// editor host program): the editor's writes, checked before they reach the plug-in, and what the
// editor has not heard yet. A control the editor writes sets its parameter, an atomic the render
// thread reads each block; an atom goes on the unit's ring to the plug-in, which the render thread
// serves at each block, so the render thread never waits on an editor. A write that is refused is
// logged once per plug-in for the run. Holds the unit. Main thread only.
class EditorLink {
public:
    EditorLink(std::shared_ptr<Unit> unit, oslog::Logger logger);
    ~EditorLink();
    EditorLink(const EditorLink&) = delete;
    EditorLink& operator=(const EditorLink&) = delete;

    Unit& unit() const { return *m_unit; }
    std::uint32_t eventTransfer() const { return m_eventTransfer; }

    // One write of the editor (LV2UI_Write_Function's arguments).
    void write(std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer);
    // Why such a write is refused; none when it is taken.
    std::optional<std::string> refusal(
        std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer) const;

    // Every control value that changed since the editor last heard it (all of them the first time).
    void sendChangedValues(const std::function<void(std::uint32_t port, float value)>& send);
    // Every message the plug-in sent its editor since the last call (port, size, aligned bytes).
    void sendMessages(
        const std::function<void(std::uint32_t port, std::uint32_t size, const void* atom)>& send);

private:
    std::shared_ptr<Unit> m_unit;
    oslog::Logger m_logger;
    std::uint32_t m_eventTransfer = 0;
    std::uint32_t m_atomTransfer = 0;
    bool m_linked = false;
    std::vector<std::uint64_t> m_message;
    // Per control port (by index): the value the editor last heard, and whether it heard one.
    std::vector<float> m_heard;
    std::vector<bool> m_hasHeard;
};

} // namespace au::lv2
