#pragma once

#include <string>
#include <string_view>

namespace oslog {

enum class Level { info, error };

/// A unified-log style logger: every line carries its subsystem and category and goes to standard
/// error (and to any `LogCapture` listening to the category). Cheap to copy; any thread, but never the
/// audio thread.
class Logger {
public:
    Logger() = default;
    Logger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return m_subsystem; }
    const std::string& category() const { return m_category; }

    void info(std::string_view message) const;
    void error(std::string_view message) const;
    void log(Level level, std::string_view message) const;

private:
    std::string m_subsystem;
    std::string m_category;
};

} // namespace oslog
