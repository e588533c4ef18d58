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
    // The run of failed appends going on, if any. Journal queue only.
    struct JournalFailures {
        std::optional<QString> reason;
        qint64 count = 0;
    };
    std::shared_ptr<JournalFailures> journalFailures = std::make_shared<JournalFailures>();
    // Called on the journal queue when appends start failing (with the reason in words) and
    // when one works again (none): once per change, not once per event.
    std::function<void(std::optional<QString>)> journalChanged;

    // On the MIDI receive thread: decodes one event list, queues its journal records (one
    // receive time for the whole list) and hands the events on. Does no file work itself.
    void handle(std::span<const std::byte> eventList) const;

    // The words for why an append failed: the system's reason, without the file's path.
    static QString journalFailureText(const std::exception& error);

    // On the journal queue: notes one append's outcome. A run of failures for one reason is
    // logged twice at most: when it starts, and with its count when it ends.
    static void noteAppend(const std::optional<QString>& failure, JournalFailures& failures,
        const oslog::Logger& logger, const std::function<void(std::optional<QString>)>& changed);
    // On the journal queue: logs the count of the run going on, if it repeated (at stop).
    static void endFailureRun(JournalFailures& failures, const oslog::Logger& logger);
};

} // namespace olbrix
