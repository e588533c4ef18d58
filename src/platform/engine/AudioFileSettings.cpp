/*
 * Looks settings up by key, giving the same empty result for a missing key and for a value of the
 * wrong kind.
 */
#include "platform/engine/AudioFileSettings.h"

namespace engine {

std::optional<double> numberSetting(const AudioSettings& settings, const char* key)
{
    const auto it = settings.find(key);
    if (it == settings.end())
        return std::nullopt;
    return std::visit(
        [](auto value) -> std::optional<double> {
            // Without this branch a flag would silently convert to 0 or 1.
            if constexpr (std::is_same_v<decltype(value), bool>)
                return std::nullopt;
            else
                return static_cast<double>(value);
        },
        it->second);
}

std::optional<bool> flagSetting(const AudioSettings& settings, const char* key)
{
    const auto it = settings.find(key);
    if (it == settings.end())
        return std::nullopt;
    // Nothing is converted: an integer 1 yields none, not true.
    if (const bool* flag = std::get_if<bool>(&it->second))
        return *flag;
    return std::nullopt;
}

} // namespace engine
