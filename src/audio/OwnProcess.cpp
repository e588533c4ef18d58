/*
 * Looks up the audio server's object for this process's pid and compares it with a given one; zero
 * or a failed lookup counts as no match.
 */
#include "audio/OwnProcess.h"

#include "audio/CoreAudioError.h"
#include "audio/CoreAudioProperty.h"

#include <unistd.h>

namespace olbrix {

std::int32_t ownProcessID()
{
    return static_cast<std::int32_t>(::getpid());
}

bool isOwnProcessObject(hal::ObjectID process)
{
    if (process == 0)
        return false;
    try {
        return AudioObject::processObjectID(ownProcessID()) == process;
    } catch (const CoreAudioError&) {
        return false;
    }
}

} // namespace olbrix
