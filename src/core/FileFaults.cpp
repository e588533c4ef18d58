/*
 * Holds one process-wide fault behind a mutex and answers from it how much a write may put down
 * and whether a sync fails. Without a matching fault, writes pass in full and syncs succeed.
 */
#include "core/FileFaults.h"

#include <algorithm>
#include <mutex>

namespace olbrix::FileFaults {

namespace {

std::mutex faultMutex;
std::optional<FileFault> currentFault;

// Call with `faultMutex` held. An empty `pathPart` matches no file, though `contains` alone would
// match every one.
bool applies(const QString& path)
{
    return currentFault && !currentFault->pathPart.isEmpty() && path.contains(currentFault->pathPart);
}

} // namespace

void set(FileFault fault)
{
    std::lock_guard lock(faultMutex);
    currentFault = std::move(fault);
}

void clear()
{
    std::lock_guard lock(faultMutex);
    currentFault.reset();
}

bool isSet()
{
    std::lock_guard lock(faultMutex);
    return currentFault.has_value();
}

std::optional<qint64> allowedWrite(const QString& path, qint64 size, int* error)
{
    std::lock_guard lock(faultMutex);
    if (!applies(path))
        return size;
    qint64 allowed = size;
    if (currentFault->shortWrites && size > 1)
        allowed = std::max<qint64>(1, size / 2);
    // A reference, so the budget shrinks across calls and matching files: with 7 left, a write of
    // 10 gets 7 and the next fails.
    if (auto& left = currentFault->bytesBeforeFailure) {
        if (*left <= 0) {
            *error = currentFault->writeError;
            return std::nullopt;
        }
        allowed = std::min(allowed, *left);
        *left -= allowed;
    }
    return allowed;
}

int syncError(const QString& path)
{
    std::lock_guard lock(faultMutex);
    return applies(path) ? currentFault->syncError : 0;
}

} // namespace olbrix::FileFaults
