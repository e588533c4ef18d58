/*
 * Keeps one process-wide fault and one rename hook behind a single mutex, so a test can set them
 * on one thread while a writer consults them on another. A new fault replaces the last; clear()
 * drops the fault but leaves the hook.
 */
#include "platform/engine/AudioFileFaults.h"

#include <mutex>

namespace engine {

namespace {

struct Fault {
    std::int64_t limitFrames;
    std::string reason;
};

std::mutex faultMutex;
std::optional<Fault> currentFault;
std::function<void(const std::string&)> renameHook;

} // namespace

void AudioFileFaults::failWritesBeyond(std::int64_t frames, std::string reason)
{
    std::lock_guard lock(faultMutex);
    currentFault = Fault { frames, std::move(reason) };
}

void AudioFileFaults::clear()
{
    std::lock_guard lock(faultMutex);
    currentFault.reset();
}

bool AudioFileFaults::isSet()
{
    std::lock_guard lock(faultMutex);
    return currentFault.has_value();
}

std::optional<std::string> AudioFileFaults::writeFailure(std::int64_t length, std::int64_t frames)
{
    std::lock_guard lock(faultMutex);
    // Landing exactly on the limit passes: with a limit of 100, 90 + 10 frames succeed and 90 + 11
    // fail.
    if (currentFault && length + frames > currentFault->limitFrames)
        return currentFault->reason;
    return std::nullopt;
}

void AudioFileFaults::setBeforeFinalRename(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(faultMutex);
    renameHook = std::move(hook);
}

void AudioFileFaults::beforeFinalRename(const std::string& copyPath)
{
    std::function<void(const std::string&)> hook;
    {
        // Copied out so the hook runs unlocked; one that called back into this class would
        // otherwise deadlock.
        std::lock_guard lock(faultMutex);
        hook = renameHook;
    }
    if (hook)
        hook(copyPath);
}

} // namespace engine
