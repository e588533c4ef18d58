#pragma once

#include "core/AudioUnitDescriptor.h"
#include "core/Error.h"
#include "platform/au/AudioUnit.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace olbrix {

// Turns a descriptor into a live effect unit, racing the plug-in's instantiation against a
// time-out, and a unit's full state into text and back. Stateless but for its logger.
class AudioUnitHost final {
public:
    class HostError : public Error {
    public:
        enum class Kind { badComponentID, timeout, instantiationFailed, stateNotRestored };

        static HostError badComponentID(const QString& id);
        static HostError timeout(const QString& name);
        static HostError instantiationFailed(const QString& reason);
        // "<name> could not restore its saved state: <reason>".
        static HostError stateNotRestored(const QString& name, const QString& reason);

        Kind kind() const { return m_kind; }
        // The id, the name or the reason the error carries (the reason, for a state).
        const QString& payload() const { return m_payload; }

    private:
        HostError(Kind kind, QString payload, const QString& description);
        Kind m_kind;
        QString m_payload;
    };

    using Unit = std::shared_ptr<au::AudioUnit>;
    using Result = std::variant<Unit, HostError>;
    using Completion = std::function<void(Result)>;

    AudioUnitHost() = delete;

    // Any thread. None unless the id is three pieces of at most 32-bit hexadecimal numbers.
    static std::optional<au::ComponentDescription> componentDescription(const QString& id);

    // Main thread. Loads the unit the descriptor's format and id name (out of process when it is a
    // version-3 unit) and calls `completion` once, on the main queue and never inside this call:
    // with the unit, or with a HostError (instantiationFailed for a format or an effect that is
    // not installed). The caller is released when `timeoutSeconds` pass on the dispatch clock
    // (virtual time when a timeline is installed); a unit that arrives later is released unused.
    // A time-out that is not a number or negative counts as 0; one beyond a year never fires.
    static void instantiate(
        const AudioUnitDescriptor& descriptor, double timeoutSeconds, Completion completion);

    // Main thread. Base64 of the unit's full state as a binary property list; none when the
    // unit has no state or it does not serialise.
    static std::optional<QString> fullStateBase64(const au::AudioUnit& unit);

    // Main thread. Restores a state `fullStateBase64` gave; no text restores nothing. Throws
    // `HostError::stateNotRestored` naming the effect (`name`) and leaves the unit untouched for
    // bad Base64 (line breaks included), bytes the property-list reader refuses, a property list
    // that is no dictionary, or a state the unit refuses: a saved setting is never dropped
    // silently.
    static void applyFullState(const std::optional<QString>& base64, au::AudioUnit& unit, const QString& name);

    // Main thread. The latency the unit reports, in seconds.
    static double latencySeconds(const au::AudioUnit& unit);
};

} // namespace olbrix
