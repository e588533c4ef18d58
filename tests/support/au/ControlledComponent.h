#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/Component.h"
#include "platform/au/ComponentManager.h"
#include "platform/dispatch/Queue.h"

#include <memory>
#include <string>
#include <vector>

namespace olbrix::test {

// An installed effect whose answers the test decides: at once, after a delay on the dispatch
// clock (virtual time when a timeline is installed), with a failure, or never (held until the
// test answers late). Registered while the object lives; never part of the application's
// catalogue. Any thread.
class ControlledComponent {
public:
    ControlledComponent(au::ComponentDescription description, std::string name,
        std::string manufacturer = "Test Maker",
        au::ComponentManager& manager = au::ComponentManager::shared());
    ~ControlledComponent();
    ControlledComponent(const ControlledComponent&) = delete;
    ControlledComponent& operator=(const ControlledComponent&) = delete;

    void answerAtOnce();
    void answerAfter(dispatch::Duration delay);
    // Fails with a platform error whose text is `reason`.
    void failWith(std::string reason);
    // Answers neither a unit nor an error.
    void failWithoutReason();
    // Keeps every request unanswered until `answerHeld()`.
    void hold();

    // Answers the oldest held request with a new unit; false when none is held.
    bool answerHeld();
    std::size_t requestCount() const;
    std::size_t heldCount() const;
    // Every unit this component made, weakly: a test checks that none stays alive.
    std::vector<std::weak_ptr<au::AudioUnit>> unitsMade() const;

    static au::Component makeComponent(au::ComponentDescription description, std::string name,
        std::string manufacturer, au::Component::Instantiator instantiator);

private:
    struct State;
    std::shared_ptr<State> m_state;
    au::ComponentManager::Registration m_registration;
};

} // namespace olbrix::test
