#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

// A failure of the audio engine: a readable description and the status code behind it.
class EngineError : public std::runtime_error {
public:
    EngineError(std::int32_t code, const std::string& description)
        : std::runtime_error(description)
        , m_code(code)
    {
    }
    std::int32_t code() const { return m_code; }
    std::string description() const { return what(); }

private:
    std::int32_t m_code;
};

} // namespace engine
