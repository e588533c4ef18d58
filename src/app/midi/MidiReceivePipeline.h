#pragma once

#include "core/BusEvent.h"
#include "core/BusEventPark.h"
#include "platform/dispatch/Queue.h"
#include "platform/oslog/Logger.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace olbrix {

// Everything the receive path needs, so that the MIDI receive thread never touches the service.
// Copies share the journal queue, the journal file and the delivery callback.
struct MidiReceivePipeline {
    BusEventPark park;
    dispatch::Queue queue; // serial; every journal append of the service's lifetime runs here
    std::function<void(std::vector<BusEvent>)> deliver; // hands one batch to the main thread
    oslog::Logger logger;
    // Whether the last append failed; touched on the journal queue only.
    std::shared_ptr<bool> journalFailing = std::make_shared<bool>(false);
    // Called on the journal queue when appends start failing (with the reason in words) and
    // when one works again (none): once per change, not once per event.
    std::function<void(std::optional<QString>)> journalChanged;

    // On the MIDI receive thread: decodes one event list, queues its journal records (one
    // receive time for the whole list) and hands the events on. Does no file work itself.
    void handle(std::span<const std::byte> eventList) const;

    // The words for why an append failed: the system's reason, without the file's path.
    static QString journalFailureText(const std::exception& error);
};

} // namespace olbrix
