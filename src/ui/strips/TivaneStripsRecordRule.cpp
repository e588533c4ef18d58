/*
 * Ties one strip's record control to the shared recorder by comparing the recorder's source with
 * the strip's and letting the header's rule pick the action.
 */
#include "ui/strips/TivaneStripsRecordRule.h"

#include "app/capture/CaptureController.h"

namespace olbrix {

bool tivaneStripsIsRecording(const CaptureController& capture, const SourceKind& source)
{
    return capture.isRecording() && capture.source() == CaptureController::Source { source };
}

void tivaneStripsPressRecord(CaptureController& capture, const SourceKind& source)
{
    const bool isThis = capture.source() == CaptureController::Source { source };
    switch (tivaneStripsRecordAction(capture.isRecording(), isThis)) {
    case TivaneStripsRecordAction::start:
        // The source is set before recording starts, so the new take is this strip's.
        capture.setSource(source);
        capture.record();
        break;
    case TivaneStripsRecordAction::stop:
        capture.stop();
        break;
    case TivaneStripsRecordAction::none:
        break;
    }
}

} // namespace olbrix
