#pragma once

namespace olbrix {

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

} // namespace olbrix
