/*
 * Keeps the text of a failed property read, built once after the status and selector it is made
 * from are set.
 */
#include "audio/CoreAudioError.h"

#include "audio/FourCharCode.h"

namespace olbrix {

CoreAudioError::CoreAudioError(std::int32_t status, std::uint32_t selector)
    : m_status(status)
    , m_selector(selector)
    , m_what(description().toUtf8())
{
}

QString CoreAudioError::description() const
{
    return QStringLiteral("CoreAudio error %1 reading '%2'").arg(m_status).arg(fourCharString(m_selector));
}

} // namespace olbrix
