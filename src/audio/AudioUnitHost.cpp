/*
 * Loads an effect plug-in asynchronously with a time limit, and converts its state to and from
 * Base64 text. A load shares one `Race` between the host's answer and a timer; both hop to the
 * main queue, where the first to arrive calls the completion and the other finds it settled.
 * Built-in effects are found from the codes in their id, others by format and id on a lookup
 * queue. State goes from dictionary to binary property list to Base64 and back, and a failed
 * restore throws a `HostError`.
 */
#include "audio/AudioUnitHost.h"

#include "core/AppIdentity.h"
#include "platform/au/Component.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/PropertyListSerialization.h"
#include "platform/dispatch/Queue.h"
#include "platform/oslog/Logger.h"

#include <QByteArray>
#include <QStringList>
#include <chrono>
#include <cmath>

namespace olbrix {

namespace {

const oslog::Logger& logger()
{
    static const oslog::Logger instance(kApplicationPrefix, "au-host");
    return instance;
}

// Time-outs are scheduled here and then hop to the main queue, so they follow the dispatch
// clock (a test's virtual timeline included).
const dispatch::Queue& timeoutQueue()
{
    // Allocated once and not deleted, so a time-out still pending at exit cannot meet a destroyed
    // queue.
    static const auto* queue = new dispatch::Queue(std::string(kApplicationPrefix) + ".au-host");
    return *queue;
}

// Where an effect of another format is looked up: not on the main thread, as that may read the disk.
const dispatch::Queue& lookupQueue()
{
    static const auto* queue = new dispatch::Queue(std::string(kApplicationPrefix) + ".au-lookup");
    return *queue;
}

// The 64-bit accumulator leaves room to notice overflow: `100000000` reaches 2^32 at its ninth
// digit and is refused, while extra leading zeros pass. An empty piece would read as 0, but the
// caller's split drops those.
std::optional<std::uint32_t> parseHex32(const QString& piece)
{
    std::uint64_t value = 0;
    for (const QChar ch : piece) {
        const char16_t c = ch.unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint64_t(digit);
        if (value > 0xffffffffu)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

// The platform's strict reading: whole quads of the standard alphabet, "=" only as padding.
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Only the last one or two characters may be `=`: for `QQ==` the loop checks `QQ`, while
    // `Q===` fails at its second character.
    const qsizetype padding = text.endsWith(QLatin1String("==")) ? 2 : text.endsWith(u'=') ? 1 : 0;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const char16_t c = text[i].unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'+' || c == u'/';
        if (!ok)
            return std::nullopt;
    }
    // The Latin-1 conversion loses nothing, as each character has been found to be ASCII by now.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Whichever of the unit and the time-out reaches the main queue first settles the load.
// Touched on the main queue only.
struct Race {
    AudioUnitHost::Completion completion;
    bool settled = false;

    void settle(AudioUnitHost::Result result)
    {
        // Marked settled, and the completion moved out, before the call: a callback that leads to
        // another answer finds the race over, and what it captured is released here instead of
        // living as long as the race.
        settled = true;
        auto done = std::move(completion);
        completion = nullptr;
        done(std::move(result));
    }
};

void scheduleTimeout(const std::shared_ptr<Race>& race, double seconds, const QString& name)
{
    constexpr double kNeverSeconds = 365.0 * 24 * 3600;
    // Written as a negation so that NaN, which fails the comparison, becomes 0 just as a negative
    // value does.
    if (!(seconds >= 0))
        seconds = 0;
    // More than a year, infinity included, means no time limit. This also keeps the conversion
    // below in range: 31,536,000 s is about 3.2e16 ns, and a 64-bit count holds about 9.2e18.
    if (seconds > kNeverSeconds)
        return;
    const auto delay = dispatch::Duration(std::int64_t(seconds * 1e9));
    // Weak, so a long timer does not keep the race of a finished load alive.
    std::weak_ptr<Race> weak = race;
    timeoutQueue().asyncAfter(delay, [weak, name] {
        dispatch::Queue::main().async([weak, name] {
            auto race = weak.lock();
            if (race && !race->settled)
                race->settle(AudioUnitHost::HostError::timeout(name));
        });
    });
}

} // namespace

AudioUnitHost::HostError::HostError(Kind kind, QString payload, const QString& description)
    : Error(description)
    , m_kind(kind)
    , m_payload(std::move(payload))
{
}

AudioUnitHost::HostError AudioUnitHost::HostError::badComponentID(const QString& id)
{
    return HostError(Kind::badComponentID, id, QStringLiteral("unparseable component id ") + id);
}

AudioUnitHost::HostError AudioUnitHost::HostError::timeout(const QString& name)
{
    return HostError(Kind::timeout, name, name + QStringLiteral(" timed out instantiating"));
}

AudioUnitHost::HostError AudioUnitHost::HostError::instantiationFailed(const QString& reason)
{
    return HostError(Kind::instantiationFailed, reason, QStringLiteral("instantiation failed: ") + reason);
}

AudioUnitHost::HostError AudioUnitHost::HostError::stateNotRestored(const QString& name, const QString& reason)
{
    // Unlike the time-out, the payload here is the reason; the plug-in's name appears only in the
    // description.
    return HostError(
        Kind::stateNotRestored, reason, name + QStringLiteral(" could not restore its saved state: ") + reason);
}

std::optional<au::ComponentDescription> AudioUnitHost::componentDescription(const QString& id)
{
    const QStringList pieces = id.split(u':', Qt::SkipEmptyParts);
    // Empty pieces are dropped before the count, so `1:2:3:` still has three, while `1::3` has two
    // and is refused.
    if (pieces.size() != 3)
        return std::nullopt;
    const auto type = parseHex32(pieces[0]);
    const auto subtype = parseHex32(pieces[1]);
    const auto manufacturer = parseHex32(pieces[2]);
    if (!type || !subtype || !manufacturer)
        return std::nullopt;
    return au::ComponentDescription { *type, *subtype, *manufacturer, 0, 0 };
}

void AudioUnitHost::instantiate(
    const AudioUnitDescriptor& descriptor, double timeoutSeconds, Completion completion)
{
    auto race = std::make_shared<Race>();
    race->completion = std::move(completion);
    const auto options = descriptor.isV3 ? au::kInstantiationLoadOutOfProcess : au::kInstantiationNoOptions;
    // Copied because the blocks below run after this call, when `descriptor` may be gone.
    const QString name = descriptor.name;
    // How it loads: an LV2 plug-in in process; a built-in effect as the version its flag says.
    const QString badge = descriptor.componentFormat == EffectFormat::lv2 ? QStringLiteral("LV2")
        : descriptor.isV3                                                 ? QStringLiteral("AUv3")
                                                                          : QStringLiteral("AUv2");
    // Called on a host thread; the race itself is decided on the main queue.
    au::AudioUnit::Completion answer = [race, name, badge](std::shared_ptr<au::AudioUnit> unit,
                                           std::optional<au::Error> error) {
        dispatch::Queue::main().async([race, name, badge, unit = std::move(unit), error = std::move(error)] {
            if (race->settled)
                return; // too late: the caller has its time-out; the unit dies with this block
            // The missing unit decides the failure, not the error; without an error the reason
            // reads "unknown".
            if (!unit) {
                const QString reason
                    = error ? QString::fromStdString(error->description()) : QStringLiteral("unknown");
                race->settle(HostError::instantiationFailed(reason));
                return;
            }
            logger().info(("instantiated " + name + " (" + badge + ")").toStdString());
            race->settle(unit);
        });
    };
    if (descriptor.componentFormat == EffectFormat::builtin) {
        const auto description = componentDescription(descriptor.id);
        if (!description) {
            // Queued instead of settled on the spot, so a bad id reaches the completion on the
            // main queue like any other failure. No timer is needed, as nothing is left to wait
            // for.
            dispatch::Queue::main().async(
                [race, id = descriptor.id] { race->settle(HostError::badComponentID(id)); });
            return;
        }
        au::AudioUnit::instantiate(
            au::ComponentManager::shared().firstComponent(*description), options, std::move(answer));
    } else {
        // Found by its id among the installed plug-ins, which may not have been read yet: that reading
        // never holds up the main thread.
        lookupQueue().async([format = descriptor.componentFormat.toStdString(),
                                id = descriptor.id.toStdString(), options, answer = std::move(answer)] {
            // The captures of a non-mutable lambda are const, so `answer` cannot be moved from
            // here.
            au::AudioUnit::instantiate(au::ComponentManager::shared().component(format, id), options, answer);
        });
    }
    // For an effect of another format, the limit also covers the wait on the lookup queue and the
    // lookup itself.
    scheduleTimeout(race, timeoutSeconds, name);
}

std::optional<QString> AudioUnitHost::fullStateBase64(const au::AudioUnit& unit)
{
    const auto state = unit.fullState();
    if (!state)
        return std::nullopt;
    const auto bytes = au::PropertyListSerialization::binaryData(*state);
    if (!bytes)
        return std::nullopt;
    const QByteArray data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    // Standard alphabet with padding, the form `strictBase64` accepts on the way back.
    return QString::fromLatin1(data.toBase64());
}

void AudioUnitHost::applyFullState(const std::optional<QString>& base64, au::AudioUnit& unit, const QString& name)
{
    if (!base64)
        return;
    // Always throws, so the code after a failed check can use `data` and `dictionary` without
    // testing them again.
    const auto refuse = [&name](const std::string& reason) {
        throw HostError::stateNotRestored(name, QString::fromStdString(reason));
    };
    const auto data = strictBase64(*base64);
    if (!data)
        refuse("the saved state is not valid Base64");
    const std::vector<std::uint8_t> bytes(data->begin(), data->end());
    try {
        const auto value = au::PropertyListSerialization::read(bytes);
        const auto* dictionary = value.as<au::PropertyDictionary>();
        if (!dictionary)
            refuse("the saved state is not a dictionary");
        // Reached only once the text has decoded to a dictionary, so unreadable saved state leaves
        // the unit as it was.
        unit.setFullState(*dictionary);
    } catch (const au::Error& error) {
        // Covers both the property list reading and the unit's own refusal, so either reaches the
        // caller as a `HostError` that names the plug-in.
        refuse(error.description());
    }
}

double AudioUnitHost::latencySeconds(const au::AudioUnit& unit)
{
    return unit.latency();
}

} // namespace olbrix
