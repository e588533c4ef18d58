#include "app/midi/MidiReceivePipeline.h"

#include "app/midi/MidiEventListDecoder.h"
#include "core/BusEventRecord.h"

#include <QDateTime>

namespace olbrix {

void MidiReceivePipeline::handle(std::span<const std::byte> eventList) const
{
    auto events = MidiEventListDecoder::decode(eventList);
    if (events.empty())
        return;
    const QDateTime receivedAt = QDateTime::currentDateTimeUtc();
    queue.async([park = park, logger = logger, failing = journalFailing, changed = journalChanged, events,
                    receivedAt] {
        for (const auto& event : events) {
            try {
                park.appendRecord(BusEventRecord { receivedAt, event });
                if (*failing) {
                    *failing = false;
                    if (changed)
                        changed(std::nullopt);
                }
            } catch (const std::exception& error) {
                const QString text = journalFailureText(error);
                logger.error("journal append failed: " + text.toStdString());
                if (!*failing) {
                    *failing = true;
                    if (changed)
                        changed(text);
                }
            }
        }
    });
    deliver(std::move(events));
}

QString MidiReceivePipeline::journalFailureText(const std::exception& error)
{
    if (dynamic_cast<const BusEventParkError*>(&error))
        return QStringLiteral("the journal file could not be created");
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        return file->reason();
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

} // namespace olbrix
