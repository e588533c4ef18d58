/*
 * Wraps a unit maker as an instantiator that answers before it returns, passing on a thrown
 * `Error` as the answer.
 */
#include "platform/au/Component.h"

namespace au {

Component::Instantiator Component::immediate(std::function<std::shared_ptr<AudioUnit>()> make)
{
    return [make = std::move(make)](const AudioUnit::Completion& completion) {
        try {
            completion(make(), std::nullopt);
        } catch (const Error& error) {
            completion(nullptr, error);
        }
    };
}

} // namespace au
