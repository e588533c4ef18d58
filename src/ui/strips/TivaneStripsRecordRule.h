#pragma once

#include "core/SourceKind.h"

namespace olbrix {

class CaptureController;

// What a strip's REC button (and the source page's record button) does, judged from whether the
// recorder runs and whether its source is this strip's source. While another source records it
// does nothing: changing the recorder's source then would not redirect the running take, yet it
// would move the lamp to this strip and let the next press stop a take it never started.
enum class TivaneStripsRecordAction { start, stop, none };

constexpr TivaneStripsRecordAction tivaneStripsRecordAction(bool isRecording, bool sourceIsThis)
{
    if (!isRecording)
        return TivaneStripsRecordAction::start;
    return sourceIsThis ? TivaneStripsRecordAction::stop : TivaneStripsRecordAction::none;
}

// Whether the recorder is taking `source` now: the REC lamp and the source page's "Stop".
bool tivaneStripsIsRecording(const CaptureController& capture, const SourceKind& source);

// A press on the record control of `source`: stops this source's take, starts one when nothing
// records, and leaves another source's take alone. Main thread.
void tivaneStripsPressRecord(CaptureController& capture, const SourceKind& source);

} // namespace olbrix
