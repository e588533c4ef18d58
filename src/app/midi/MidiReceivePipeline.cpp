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
    queue.async([park = park, logger = logger, events, receivedAt] {
        for (const auto& event : events) {
            try {
                park.appendRecord(BusEventRecord { receivedAt, event });
            } catch (const Error& error) {
                logger.error("journal append failed: " + error.description().toStdString());
            } catch (const std::exception& error) {
                logger.error(std::string("journal append failed: ") + error.what());
            }
        }
    });
    deliver(std::move(events));
}

} // namespace olbrix
