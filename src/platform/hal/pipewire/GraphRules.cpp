/*
 * Turns the string properties PipeWire attaches to its objects into typed answers: what role a
 * node has, how a device is connected, which program owns a stream, and what the graph clock and
 * latencies are. The functions hold no state and build on valueOf(), which gives an empty string
 * for a missing key, and positiveNumber(), which gives nothing for unreadable text. Missing or
 * malformed input therefore ends in a neutral value such as an empty string, 0 or -1 and raises no
 * error.
 */
#include "platform/hal/pipewire/GraphRules.h"

#include "platform/hal/PropertyAddress.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace hal::pipewire {

namespace {

// Lowering goes through unsigned char because std::tolower is undefined for negative values, which
// a plain char may hold for non-ASCII bytes.
bool containsNoCase(std::string_view text, std::string_view part)
{
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [&](char a, char b) {
        return lower(a) == lower(b);
    }) != text.end();
}

// Key order outranks object order: an earlier key found on `b` wins over a later key found on `a`.
// An empty value counts as missing, so the search goes on.
std::string firstOf(const Properties& a, const Properties& b, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        for (const Properties* props : { &a, &b }) {
            if (auto value = valueOf(*props, key); !value.empty())
                return value;
        }
    }
    return {};
}

// A count of frames, rounded; what the daemon says may be anything, so it saturates (and a value
// that is no number is none).
std::uint32_t framesIn(double frames)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(frames > 0))
        return 0;
    // Has to come before the cast, since converting a double beyond the range of the integer type
    // is undefined.
    if (frames >= double(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(std::lround(frames));
}

std::optional<std::int32_t> pidIn(const Properties& props, const char* key)
{
    const std::string text = valueOf(props, key);
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // The number must span the whole text: "123" is taken, "123x" and an empty string are not.
    // Zero and negative ids count as missing, which lets identityOf() go on to its next source.
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace

std::string valueOf(const Properties& props, const std::string& key)
{
    const auto found = props.find(key);
    return found == props.end() ? std::string() : found->second;
}

bool isTrue(const Properties& props, const std::string& key)
{
    const std::string value = valueOf(props, key);
    return value == "true" || value == "1";
}

NodeRole roleOf(const Properties& node)
{
    const std::string mediaClass = valueOf(node, "media.class");
    if (mediaClass == "Audio/Sink")
        return NodeRole::outputDevice;
    // A virtual source is what the session manager offers as a source too.
    if (mediaClass == "Audio/Source" || mediaClass == "Audio/Source/Virtual")
        return NodeRole::inputDevice;
    if (mediaClass == "Stream/Output/Audio")
        return NodeRole::playingStream;
    if (mediaClass == "Stream/Input/Audio")
        return NodeRole::recordingStream;
    return NodeRole::none;
}

std::uint32_t transportOf(const Properties& node, const Properties& device)
{
    // The node's own value wins; the device's only fills a gap.
    const auto either = [&](const char* key) {
        auto value = valueOf(node, key);
        return value.empty() ? valueOf(device, key) : value;
    };
    if (valueOf(node, "factory.name") == "support.null-audio-sink" || isTrue(node, "node.virtual"))
        return kTransportVirtual;
    const std::string api = either("device.api");
    const std::string bus = either("device.bus");
    if (api == "bluez5" || bus == "bluetooth")
        return kTransportBluetooth;
    if (bus == "usb")
        return kTransportUSB;
    // Tested before the PCI bus, because an HDMI output on a PCI card would otherwise be reported
    // as built-in.
    if (containsNoCase(either("device.profile.name"), "hdmi")
        || containsNoCase(either("device.profile.description"), "hdmi")
        || containsNoCase(valueOf(node, "node.name"), "hdmi"))
        return kTransportHDMI;
    if (bus == "pci" || either("device.form-factor") == "internal")
        return kTransportBuiltIn;
    return 0;
}

ProcessIdentity identityOf(const Properties& node, const Properties& client)
{
    ProcessIdentity identity;
    // A stream made for another program (a sound server's client) names that program on the node;
    // the client's own pid is then the sound server's.
    identity.pid = pidIn(node, "application.process.id")
                       .value_or(pidIn(client, "application.process.id")
                                     .value_or(pidIn(client, "pipewire.sec.pid").value_or(-1)));
    const std::string binary = firstOf(node, client, { "application.process.binary" });
    const std::string name = firstOf(node, client, { "application.name" });
    identity.bundleID = firstOf(node, client, { "application.id", "pipewire.access.portal.app_id" });
    // Many programs share a binary (interpreters, helpers, the pw-* tools) and few set an id: the
    // name they give tells them apart.
    if (identity.bundleID.empty())
        identity.bundleID = name.empty() || name == binary ? binary
            : binary.empty()                               ? name
                                                           : name + " (" + binary + ")";
    identity.name = name.empty() ? binary : name;
    identity.iconName = firstOf(node, client, { "application.icon-name" });
    return identity;
}

std::string defaultNodeName(std::string_view json)
{
    // The value is a small JSON object written by the session manager: { "name": "<node name>" }.
    const auto key = json.find("\"name\"");
    if (key == std::string_view::npos)
        return {};
    // Skips the six characters of the quoted key, so the search for the colon starts just behind
    // it.
    auto colon = json.find(':', key + 6);
    if (colon == std::string_view::npos)
        return {};
    auto open = json.find('"', colon + 1);
    if (open == std::string_view::npos)
        return {};
    std::string name;
    for (std::size_t i = open + 1; i < json.size(); ++i) {
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // name. This undoes the escaping in defaultNodeValue().
        if (json[i] == '\\' && i + 1 < json.size()) {
            name += json[++i];
            continue;
        }
        if (json[i] == '"')
            return name;
        name += json[i];
    }
    // The closing quote was never reached, so the partial name is discarded.
    return {};
}

std::string defaultNodeValue(std::string_view node)
{
    std::string value = R"({ "name": ")";
    for (char c : node) {
        // Quotes and backslashes are escaped to keep a node name from ending the JSON string
        // early: a"b is written as a\"b.
        if (c == '"' || c == '\\')
            value += '\\';
        value += c;
    }
    return value + "\" }";
}

// Accepts plain decimal digits that fill the whole text and fit 32 bits; a sign, a space, a
// trailing character or an overflow gives none. Zero is refused too, which leaves callers free to
// use 0 for "not set".
std::optional<std::uint32_t> positiveNumber(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> fractionFrames(std::string_view text, double rate)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto num = positiveNumber(text.substr(0, slash));
    const auto denom = positiveNumber(text.substr(slash + 1));
    if (!num || !denom || !(rate > 0))
        return std::nullopt;
    // "1024/48000" at a rate of 44100 is 1024 * 44100 / 48000 = 940.8, rounded to 941 frames. The
    // denominator cannot be zero here, as positiveNumber() refuses it.
    return framesIn(double(*num) * rate / double(*denom));
}

PortRecord portRecord(const Properties& props)
{
    PortRecord port;
    port.node = positiveNumber(valueOf(props, "node.id")).value_or(0);
    port.input = valueOf(props, "port.direction") == "in";
    port.monitor = isTrue(props, "port.monitor");
    // positiveNumber() refuses "0", and the fallback turns it back into 0, so the first port and a
    // port without an id both get index 0.
    port.index = positiveNumber(valueOf(props, "port.id")).value_or(0);
    port.channel = valueOf(props, "audio.channel");
    port.dsp = valueOf(props, "format.dsp");
    port.name = valueOf(props, "port.name");
    port.alias = valueOf(props, "port.alias");
    return port;
}

LinkRecord linkRecord(const Properties& props)
{
    LinkRecord link;
    link.outputNode = positiveNumber(valueOf(props, "link.output.node")).value_or(0);
    link.inputNode = positiveNumber(valueOf(props, "link.input.node")).value_or(0);
    return link;
}

void applyClockSettings(const std::map<std::string, std::uint32_t>& settings, Graph& graph)
{
    // A missing setting and a stored 0 look the same, so a forced value of 0 gives way to the
    // configured one.
    const auto setting = [&](const char* name) {
        const auto found = settings.find(name);
        return found == settings.end() ? 0U : found->second;
    };
    const std::uint32_t rate
        = setting("clock.force-rate") ? setting("clock.force-rate") : setting("clock.rate");
    const std::uint32_t quantum
        = setting("clock.force-quantum") ? setting("clock.force-quantum") : setting("clock.quantum");
    graph.clockRate = rate ? double(rate) : 48000.0;
    graph.quantum = quantum ? quantum : 1024;
}

std::uint32_t latencyFrames(const ReportedLatency& latency, std::uint32_t quantum, double rate)
{
    // The three parts add up. One quantum of 1024, 256 frames and 1,000,000 ns at 48000 Hz give
    // 1024 + 256 + 48 = 1328 frames.
    return framesIn(
        double(latency.quanta) * quantum + latency.frames + double(latency.nanoseconds) * rate / 1e9);
}

} // namespace hal::pipewire
