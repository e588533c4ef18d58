#include "platform/engine/DeviceIO.h"

// Bound to the audio server once its call surface is in place.
namespace engine::device {

std::optional<DeviceInfo> info(std::uint32_t)
{
    return std::nullopt;
}

std::optional<std::uint32_t> defaultOutputDevice()
{
    return std::nullopt;
}

std::optional<std::uint32_t> defaultInputDevice()
{
    return std::nullopt;
}

bool exists(std::uint32_t)
{
    return false;
}

std::int32_t IOProc::start(std::uint32_t, Callback)
{
    return -1;
}

void IOProc::stop()
{
    running_ = false;
}

} // namespace engine::device
