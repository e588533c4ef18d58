#include "audio/CoreAudioError.h"

#include "audio/FourCharCode.h"

namespace olbrix {

CoreAudioError::CoreAudioError(std::int32_t status, std::uint32_t selector)
    : status_(status)
    , selector_(selector)
    , what_(description().toUtf8())
{
}

QString CoreAudioError::description() const
{
    return QStringLiteral("CoreAudio error %1 reading '%2'").arg(status_).arg(fourCharString(selector_));
}

} // namespace olbrix
