#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Faults on demand for tests: makes the audio-file writer fail as a full disk would.
// Any thread.
class AudioFileFaults {
public:
    // Every write that would take a file beyond `frames` frames fails with `reason` and writes
    // nothing of its block.
    static void failWritesBeyond(std::int64_t frames, std::string reason);
    static void clear();
    // Whether a fault is set (tests check that none outlives its test).
    static bool isSet();

    // The reason a write of `frames` onto a file of `length` frames must fail, if it must.
    static std::optional<std::string> writeFailure(std::int64_t length, std::int64_t frames);

    // Calls `hook` with the path of an AAC take's finished copy just before it replaces the take
    // (a test stops or kills the process there); none removes it.
    static void setBeforeFinalRename(std::function<void(const std::string&)> hook);
    static void beforeFinalRename(const std::string& copyPath);
};

} // namespace engine
