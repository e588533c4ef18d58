#pragma once

#include "core/BusEvent.h"
#include "core/BusEventPark.h"
#include "platform/dispatch/Queue.h"
#include "platform/oslog/Logger.h"

#include <cstddef>
#include <functional>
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

    // On the MIDI receive thread: decodes one event list, queues its journal records (one
    // receive time for the whole list) and hands the events on. Does no file work itself.
    void handle(std::span<const std::byte> eventList) const;
};

} // namespace olbrix
