#pragma once

#include "platform/oslog/Logger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oslog {

/// One captured line.
struct LogLine {
    std::string subsystem;
    std::string category;
    Level level = Level::info;
    std::string message;
};

/// Collects, while it lives, the lines logged in one category (any subsystem). For tests; any thread.
class LogCapture {
public:
    explicit LogCapture(std::string category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    /// The messages only, in order.
    std::vector<std::string> messages() const;
    void clear();

private:
    std::uint64_t m_id;
};

} // namespace oslog
