#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace olbrix {

// One process known to the audio server. Every field takes part in equality, so a process
// that starts or stops playing makes the process inventory publish again.
struct AudioProcessInfo {
    std::uint32_t id;
    std::int32_t pid;
    std::optional<QString> bundleID;
    bool isRunningOutput;
    bool isRunningInput;

    friend bool operator==(const AudioProcessInfo&, const AudioProcessInfo&) = default;
};

size_t qHash(const AudioProcessInfo& process, size_t seed = 0) noexcept;

} // namespace olbrix
