/*
 * Registers a component whose instantiation requests end up in a shared `State`, where the current
 * mode decides how each is answered. The test's calls change the mode or release held requests,
 * while requests may come from other threads; one mutex orders the two. Completions are called
 * with that mutex released, except that a delayed answer is handed to a queue. The registered
 * callback shares ownership of the state, so it does not depend on the address of the
 * `ControlledComponent`.
 */
#include "support/au/ControlledComponent.h"

#include "platform/au/effects/GainUnit.h"

#include <deque>
#include <mutex>

namespace olbrix::test {

// Shared by the component, the registered instantiator and pending delayed answers, each of which
// keeps it alive.
struct ControlledComponent::State : std::enable_shared_from_this<State> {
    enum class Mode { atOnce, after, fail, failWithoutReason, hold };

    au::ComponentDescription description;
    mutable std::mutex mutex;
    Mode mode = Mode::atOnce;
    dispatch::Duration delay { 0 };
    std::string reason;
    std::size_t requests = 0;
    // Oldest first. A change of mode does not answer these; only `answerHeld()` takes them out.
    std::deque<au::AudioUnit::Completion> held;
    // Weak, so that this record does not itself keep alive the units a test expects to be gone.
    std::vector<std::weak_ptr<au::AudioUnit>> made;
    dispatch::Queue delayQueue { "test.controlled-component" };

    // Takes the mutex itself, which is not recursive: call it without the lock held.
    std::shared_ptr<au::AudioUnit> makeUnit()
    {
        auto unit = std::make_shared<au::GainUnit>(description, 1);
        std::lock_guard lock(mutex);
        made.push_back(unit);
        return unit;
    }

    void instantiate(au::AudioUnit::Completion completion)
    {
        std::unique_lock lock(mutex);
        ++requests;
        // The mode is read once under the lock, so a later change affects only later requests.
        const Mode now = mode;
        switch (now) {
        case Mode::hold:
            held.push_back(std::move(completion));
            return;
        case Mode::fail:
            // Released first, as the completion may call back into this component, for instance
            // for another unit or a count, and would deadlock on the mutex.
            lock.unlock();
            completion(nullptr, au::Error(au::kErrorInstanceRefused, reason));
            return;
        case Mode::failWithoutReason:
            lock.unlock();
            completion(nullptr, std::nullopt);
            return;
        case Mode::after:
            // Scheduled before the lock goes, so a test that sees the request counted can move
            // virtual time on past the answer.
            delayQueue.asyncAfter(delay, [self = shared_from_this(), completion = std::move(completion)] {
                // Runs later on `delayQueue`, outside the lock taken by `instantiate`, so
                // `makeUnit` can lock again. The unit is made only now, so `unitsMade()` does not
                // show it during the delay.
                completion(self->makeUnit(), std::nullopt);
            });
            return;
        case Mode::atOnce:
            lock.unlock();
            completion(makeUnit(), std::nullopt);
            return;
        }
    }
};

ControlledComponent::ControlledComponent(au::ComponentDescription description, std::string name,
    std::string manufacturer, au::ComponentManager& manager)
    : m_state(std::make_shared<State>())
{
    // Set before registration, because a request can arrive as soon as the component is added.
    m_state->description = description;
    m_registration = manager.addScoped(makeComponent(description, std::move(name), std::move(manufacturer),
        [state = m_state](
            au::AudioUnit::Completion completion) { state->instantiate(std::move(completion)); }));
}

// Members go in reverse order of declaration: the registration first, then this object's share of
// the state.
ControlledComponent::~ControlledComponent() = default;

au::Component ControlledComponent::makeComponent(au::ComponentDescription description, std::string name,
    std::string manufacturer, au::Component::Instantiator instantiator)
{
    return au::Component { description, std::move(name), std::move(manufacturer), "1.0", true, false,
        std::move(instantiator) };
}

void ControlledComponent::answerAtOnce()
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::atOnce;
}

// Mode and delay change under one lock, so a request never pairs the new mode with the old delay.
void ControlledComponent::answerAfter(dispatch::Duration delay)
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::after;
    m_state->delay = delay;
}

void ControlledComponent::failWith(std::string reason)
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::fail;
    m_state->reason = std::move(reason);
}

void ControlledComponent::failWithoutReason()
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::failWithoutReason;
}

void ControlledComponent::hold()
{
    std::lock_guard lock(m_state->mutex);
    m_state->mode = State::Mode::hold;
}

// Works in any mode, so requests held earlier can be answered after the test has switched to
// another answer.
bool ControlledComponent::answerHeld()
{
    au::AudioUnit::Completion completion;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->held.empty())
            return false;
        // Taken out under the lock, so two threads cannot answer the same request; the call itself
        // waits until the lock is gone.
        completion = std::move(m_state->held.front());
        m_state->held.pop_front();
    }
    completion(m_state->makeUnit(), std::nullopt);
    return true;
}

// Counts each request on arrival, whatever its answer, including held and failed ones.
std::size_t ControlledComponent::requestCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

std::size_t ControlledComponent::heldCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->held.size();
}

// A copy taken at this moment. Units already destroyed stay in it as expired entries.
std::vector<std::weak_ptr<au::AudioUnit>> ControlledComponent::unitsMade() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->made;
}

} // namespace olbrix::test
