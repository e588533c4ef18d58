/*
 * Writes log lines to standard error and copies each to the captures listening to its category.
 * The captured lines live in one process-wide registry, under an id that a LogCapture takes when
 * made and erases when destroyed. One mutex guards both the registry and the write, so lines from
 * several threads neither mix nor change order between the two.
 */
#include "platform/oslog/Logger.h"

#include "platform/oslog/LogCapture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

namespace oslog {

namespace {

struct Registry {
    std::mutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::pair<std::string, std::vector<LogLine>>> captures;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

bool quiet()
{
    // Read once, so later changes to the variable have no effect. Being set is enough, whatever
    // the value; captures still receive their lines.
    static const bool value = std::getenv("OLBRIX_LOG_QUIET") != nullptr;
    return value;
}

std::string timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part below a whole second: 12345678 ms leaves 678.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(millis.count()));
    return text;
}

} // namespace

Logger::Logger(std::string subsystem, std::string category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category))
{
}

void Logger::info(std::string_view message) const
{
    log(Level::info, message);
}

void Logger::error(std::string_view message) const
{
    log(Level::error, message);
}

void Logger::log(Level level, std::string_view message) const
{
    auto& reg = registry();
    {
        std::lock_guard lock(reg.mutex);
        for (auto& [id, capture] : reg.captures) {
            // Exact match; two captures of one category each get their own copy.
            if (capture.first == m_category)
                capture.second.push_back({ m_subsystem, m_category, level, std::string(message) });
        }
        if (!quiet()) {
            const std::string line = timestamp() + " " + m_subsystem + " [" + m_category + "] "
                + (level == Level::error ? "error" : "info") + ": " + std::string(message) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
}

LogCapture::LogCapture(std::string category)
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Ids count up and are not reused, so captures of the same category stay apart.
    m_id = reg.nextId++;
    reg.captures[m_id].first = std::move(category);
}

LogCapture::~LogCapture()
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.captures.erase(m_id);
}

std::vector<LogLine> LogCapture::lines() const
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.captures[m_id].second;
}

std::vector<std::string> LogCapture::messages() const
{
    std::vector<std::string> result;
    // lines() takes the lock and returns a copy; locking here as well would deadlock, as the mutex
    // is not recursive.
    for (const auto& line : lines())
        result.push_back(line.message);
    return result;
}

void LogCapture::clear()
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Empties the lines but keeps the entry and its category, so capturing goes on.
    reg.captures[m_id].second.clear();
}

} // namespace oslog
