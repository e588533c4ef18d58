/*
 * Takes event lists on the MIDI thread and splits the decoded events two ways: a copy goes to the
 * journal queue, the original to the delivery callback. Each append's outcome passes through
 * noteAppend(), which folds repeated failures into one run. The run's record has no lock because
 * it is touched on the serial journal queue alone.
 */
#include "app/midi/MidiReceivePipeline.h"

#include "app/midi/MidiEventListDecoder.h"
#include "core/BusEventRecord.h"
#include "core/FileAccess.h"

#include <QDateTime>

namespace olbrix {

void MidiReceivePipeline::handle(std::span<const std::byte> eventList) const
{
    auto events = MidiEventListDecoder::decode(eventList);
    if (events.empty())
        return;
    const QDateTime receivedAt = QDateTime::currentDateTimeUtc();
    // The block copies what it uses, so appends still waiting can finish after the pipeline is
    // gone, and `events` can be moved to deliver() below.
    queue.async([park = park, logger = logger, failures = journalFailures, changed = journalChanged, events,
                    receivedAt] {
        for (const auto& event : events) {
            std::optional<QString> failure;
            // Caught per event, so one failed append does not keep the rest of the batch from
            // being tried.
            try {
                park.appendRecord(BusEventRecord { receivedAt, event });
            } catch (const std::exception& error) {
                failure = journalFailureText(error);
            }
            noteAppend(failure, *failures, logger, changed);
        }
    });
    deliver(std::move(events));
}

void MidiReceivePipeline::noteAppend(const std::optional<QString>& failure, JournalFailures& failures,
    const oslog::Logger& logger, const std::function<void(std::optional<QString>)>& changed)
{
    // Three failures for reason A, then one for B: the first A is logged, the next two are
    // counted, and B logs A's count of 3 before its own line.
    if (failure && failure == failures.reason) {
        ++failures.count;
        return;
    }
    // Read before endFailureRun() clears the reason; it is how a success after failures gets
    // reported.
    const bool wasFailing = failures.reason.has_value();
    endFailureRun(failures, logger);
    if (failure) {
        logger.error("journal append failed: " + failure->toStdString());
        failures.reason = failure;
        failures.count = 1;
    }
    if ((failure || wasFailing) && changed)
        changed(failure);
}

void MidiReceivePipeline::endFailureRun(JournalFailures& failures, const oslog::Logger& logger)
{
    // A single failure was logged when it began, so a count of 1 adds nothing.
    if (failures.count > 1)
        logger.error("journal append failed: " + failures.reason->toStdString() + " ("
            + std::to_string(failures.count) + " times in a row)");
    failures.reason.reset();
    failures.count = 0;
}

QString MidiReceivePipeline::journalFailureText(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null on a mismatch, so each type is tried in turn. A
    // system error of 0 leaves the sentence without a cause.
    if (const auto* park = dynamic_cast<const BusEventParkError*>(&error)) {
        const QString text = QStringLiteral("the journal file could not be created");
        return park->systemError()
            ? text + QStringLiteral(": ") + FileAccess::systemReason(park->systemError())
            : text;
    }
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        return file->reason();
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

} // namespace olbrix
