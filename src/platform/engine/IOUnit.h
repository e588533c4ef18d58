#pragma once

#include <cstdint>

namespace engine {

// Property of an I/O unit: the audio device it plays to or records from (a 32-bit device id).
inline constexpr std::uint32_t kAudioOutputUnitProperty_CurrentDevice = 2000;
inline constexpr std::uint32_t kAudioUnitScope_Global = 0;

inline constexpr std::int32_t kAudioUnitErr_InvalidProperty = -10879;
inline constexpr std::int32_t kAudioUnitErr_InvalidPropertyValue = -10851;
inline constexpr std::int32_t kAudioUnitErr_InvalidScope = -10866;
inline constexpr std::int32_t kAudioUnitErr_InvalidElement = -10877;
inline constexpr std::int32_t kAudioUnitErr_CannotDoInCurrentContext = -10863;

// The audio unit behind the engine's output or input node, with the one property callers set:
// the current device. Main thread only.
class IOUnit {
public:
    virtual ~IOUnit() = default;
    // Returns a status: 0, or one of the errors above (or the server's status for a device it
    // refuses).
    virtual std::int32_t setProperty(std::uint32_t property, std::uint32_t scope, std::uint32_t element,
        const void* data, std::uint32_t size)
        = 0;
    virtual std::int32_t getProperty(std::uint32_t property, std::uint32_t scope, std::uint32_t element,
        void* data, std::uint32_t& size) const = 0;
};

} // namespace engine
