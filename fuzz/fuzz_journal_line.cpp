// A MIDI journal as a crash, a full disk or a hand edit may leave it, read the way the piano roll
// reads it: lines decode or are skipped, every record is brought into range before any
// arithmetic, and a record in range is written as a line that reads back equal.
#include "core/BusEventPark.h"
#include "core/JsonWriter.h"
#include "ui/tools/PianoRollGeometry.h"
#include "ui/tools/PianoRollRecord.h"
#include "ui/tools/PianoRollText.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace olbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto contents = BusEventPark::recordsIn(bytes);
    if (contents.skippedLines < 0)
        std::abort();
    std::vector<BusEventRecord> records;
    for (const BusEventRecord& read : contents.entries) {
        const BusEventRecord record = PianoRollRecord::inRange(read);
        const BusEvent& event = record.event;
        if (event.address.channel < 1 || event.address.channel > 16 || event.number > 127 || event.value > 127)
            std::abort();
        const auto mark = PianoRollGeometry::mark(event, PianoRollGeometry::eventX(1.0, 24));
        if (!std::isfinite(mark.rect.top()) || PianoRollText::stamp(record.at).isEmpty()
            || PianoRollText::binding(event).isEmpty())
            std::abort();
        const auto again = BusEventPark::recordsIn(JsonWriter::compact(record.toJson()) + '\n');
        if (again.entries.size() != 1 || !(again.entries.front() == record))
            std::abort();
        records.push_back(record);
    }
    for (const double seconds : PianoRollGeometry::secondsFromFirst(records)) {
        if (!std::isfinite(PianoRollGeometry::eventX(seconds, PianoRollGeometry::maximumZoom)))
            std::abort();
    }
    return 0;
}
