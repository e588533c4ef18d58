#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

// The engine's own status codes, one name each wherever the engine refuses.
inline constexpr std::int32_t kEngineErrorInvalidGraph = -10868;
// Asked of the engine or a node in a state that cannot do it (running, already tapped, no channels).
inline constexpr std::int32_t kEngineErrorInvalidState = -10867;
inline constexpr std::int32_t kEngineErrorFormat = -10875;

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
