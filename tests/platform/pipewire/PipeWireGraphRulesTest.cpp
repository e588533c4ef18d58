/*
 * Checks the rules that turn the daemon's string properties into typed values: node roles,
 * transports, process identities, default node names, frame counts, port and link records, and
 * clock settings. Most tests are tables of literal property maps with the result expected from
 * them. Much of the input is malformed on purpose, because the functions must answer it with a
 * neutral value such as none, zero, an empty string or nullopt. The tests share no state and can
 * run in any order.
 */
#include "platform/hal/PropertyAddress.h"
#include "platform/hal/pipewire/GraphRules.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using hal::pipewire::Properties;

TEST(PipeWireGraphRules, MediaClassGivesTheNodesRole)
{
    using hal::pipewire::NodeRole;
    // The whole class counts, not its last word: "Video/Source" ends like an audio source and
    // still has no role. An empty class is treated as no role too.
    const std::pair<const char*, NodeRole> cases[] = {
        { "Audio/Sink", NodeRole::outputDevice },
        { "Audio/Source", NodeRole::inputDevice },
        { "Audio/Source/Virtual", NodeRole::inputDevice },
        { "Stream/Output/Audio", NodeRole::playingStream },
        { "Stream/Input/Audio", NodeRole::recordingStream },
        { "Video/Source", NodeRole::none },
        { "Midi/Bridge", NodeRole::none },
        { "", NodeRole::none },
    };
    for (const auto& [mediaClass, role] : cases)
        EXPECT_EQ(hal::pipewire::roleOf({ { "media.class", mediaClass } }), role) << mediaClass;
}

TEST(PipeWireGraphRules, TransportComesFromTheNodeOrItsDevice)
{
    struct Case {
        Properties node;
        Properties device;
        std::uint32_t transport;
    };
    // These rows fix which hint wins. An HDMI profile beats the "pci" bus that would otherwise
    // mean built-in, and a node name containing HDMI is enough without any other property. With
    // "alsa" alone nothing tells the transport, so the result is 0.
    const Case cases[] = {
        { { { "factory.name", "support.null-audio-sink" } }, {}, hal::kTransportVirtual },
        { { { "node.virtual", "true" } }, {}, hal::kTransportVirtual },
        { { { "device.api", "bluez5" } }, {}, hal::kTransportBluetooth },
        { { { "device.api", "alsa" } }, { { "device.bus", "usb" } }, hal::kTransportUSB },
        { { { "device.api", "alsa" }, { "device.profile.name", "hdmi-stereo" } }, { { "device.bus", "pci" } },
            hal::kTransportHDMI },
        { { { "node.name", "alsa_output.pci-0000_00_1f.3.HDMI1" } }, {}, hal::kTransportHDMI },
        { { { "device.api", "alsa" }, { "device.profile.name", "analog-stereo" } },
            { { "device.bus", "pci" } }, hal::kTransportBuiltIn },
        { {}, { { "device.form-factor", "internal" } }, hal::kTransportBuiltIn },
        { { { "device.api", "alsa" } }, {}, 0u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(hal::pipewire::transportOf(c.node, c.device), c.transport);
}

TEST(PipeWireGraphRules, IdentityPrefersTheNodeThenTheClient)
{
    using hal::pipewire::ProcessIdentity;
    struct Case {
        Properties node;
        Properties client;
        ProcessIdentity identity;
    };
    // The expected values are pid, identifier, name and icon. The identifier comes from the node's
    // application id, then the sandbox's app id, then name and binary together as "Player
    // (player)", or the one of the two that is given.
    const Case cases[] = {
        // A native client: only the client knows who it is.
        { {},
            { { "application.process.id", "41" }, { "application.name", "Player" },
                { "application.process.binary", "player" }, { "application.icon-name", "player-icon" } },
            { 41, "Player (player)", "Player", "player-icon" } },
        // A sound server's client: the node names the program, the client is the server.
        { { { "application.process.id", "77" }, { "application.name", "Browser" },
              { "application.id", "org.example.Browser" } },
            { { "pipewire.sec.pid", "12" }, { "application.name", "pipewire-pulse" } },
            { 77, "org.example.Browser", "Browser", "" } },
        // Only the socket's credentials.
        { {}, { { "pipewire.sec.pid", "12" } }, { 12, "", "", "" } },
        // A name from the binary when none is given.
        { { { "application.process.binary", "pw-cat" } }, { { "pipewire.sec.pid", "9" } },
            { 9, "pw-cat", "pw-cat", "" } },
        // Programs of one binary are told apart by the name they give; a name alone will do.
        { { { "application.process.binary", "pw-cat" }, { "application.name", "OtherApp" } },
            { { "pipewire.sec.pid", "9" } }, { 9, "OtherApp (pw-cat)", "OtherApp", "" } },
        { { { "application.process.binary", "pw-cat" }, { "application.name", "pw-cat" } },
            { { "pipewire.sec.pid", "9" } }, { 9, "pw-cat", "pw-cat", "" } },
        { { { "application.name", "Game" } }, { { "pipewire.sec.pid", "9" } }, { 9, "Game", "Game", "" } },
        // A sandboxed program: the sandbox's app id on its client names it, an id of its own first.
        { { { "application.process.binary", "python3" }, { "application.name", "Tool" } },
            { { "pipewire.sec.pid", "9" }, { "pipewire.access.portal.app_id", "org.example.Tool" } },
            { 9, "org.example.Tool", "Tool", "" } },
        { { { "application.id", "org.example.Own" } },
            { { "pipewire.sec.pid", "9" }, { "pipewire.access.portal.app_id", "org.example.Tool" } },
            { 9, "org.example.Own", "", "" } },
        { { { "application.process.id", "junk" } }, {}, { -1, "", "", "" } },
        { { { "application.process.id", "0" } }, {}, { -1, "", "", "" } },
    };
    // A process id that is not a positive number gives -1, as the "junk" and "0" rows show; the
    // pid is printed to tell the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(hal::pipewire::identityOf(c.node, c.client), c.identity) << c.identity.pid;
}

TEST(PipeWireGraphRules, DefaultNodeValuesReadAndWrite)
{
    EXPECT_EQ(hal::pipewire::defaultNodeName("{\"name\":\"sinkA\"}"), "sinkA");
    EXPECT_EQ(hal::pipewire::defaultNodeName("{ \"name\": \"alsa_output.usb\" }"), "alsa_output.usb");
    // After C++ unescaping the text holds a backslash before the inner quote, so the reader must
    // undo the JSON escape and not stop at that quote.
    EXPECT_EQ(hal::pipewire::defaultNodeName("{ \"name\": \"a\\\"b\" }"), "a\"b");
    EXPECT_EQ(hal::pipewire::defaultNodeName("{}"), "");
    // Without a closing quote the name is dropped rather than returned cut short.
    EXPECT_EQ(hal::pipewire::defaultNodeName("{ \"name\": \"unterminated }"), "");
    EXPECT_EQ(hal::pipewire::defaultNodeName(""), "");
    // Writing and reading back must give the same name; quotes and backslashes are the characters
    // that need escaping in JSON.
    for (const char* name : { "sinkA", "with \"quotes\"", "back\\slash" })
        EXPECT_EQ(hal::pipewire::defaultNodeName(hal::pipewire::defaultNodeValue(name)), name);
}

TEST(PipeWireGraphRules, NumbersAndLatencies)
{
    EXPECT_EQ(hal::pipewire::positiveNumber("48000"), 48000u);
    // Zero is refused like text that is no number, so a caller that gets a value can divide by it.
    EXPECT_EQ(hal::pipewire::positiveNumber("0"), std::nullopt);
    EXPECT_EQ(hal::pipewire::positiveNumber("12x"), std::nullopt);
    EXPECT_EQ(hal::pipewire::positiveNumber(""), std::nullopt);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024/48000", 48000), 1024u);
    // The fraction is a duration in seconds, converted to the given rate: 512 / 44100 * 48000 is
    // 557.28, which gives 557.
    EXPECT_EQ(hal::pipewire::fractionFrames("512/44100", 48000), 557u);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024", 48000), std::nullopt);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024/0", 48000), std::nullopt);
    EXPECT_EQ(hal::pipewire::latencyFrames({ 1.0f, 0, 0 }, 1024, 48000), 1024u);
    // The three parts are a share of the quantum, frames and nanoseconds, added up: 0 * 1024 + 256
    // + 48, as 1,000,000 ns at 48000 Hz are 48 frames.
    EXPECT_EQ(hal::pipewire::latencyFrames({ 0.0f, 256, 1'000'000 }, 1024, 48000), 304u);
    EXPECT_EQ(hal::pipewire::latencyFrames({}, 1024, 48000), 0u);

    // What the daemon says may be anything: far too large saturates, no number is nothing.
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(hal::pipewire::fractionFrames("4294967295/1", 192000), most);
    EXPECT_EQ(hal::pipewire::fractionFrames("-1/48000", 48000), std::nullopt);
    EXPECT_EQ(hal::pipewire::fractionFrames("1/1/1", 48000), std::nullopt);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024/48000", std::nan("")), std::nullopt);
    // This is one more than 32 bits hold. It is refused instead of wrapping to 0, unlike
    // fractionFrames, which saturates.
    EXPECT_EQ(hal::pipewire::positiveNumber("4294967296"), std::nullopt);
    // A leading space is refused, though the C library's number parsers would skip it.
    EXPECT_EQ(hal::pipewire::positiveNumber(" 1"), std::nullopt);
    EXPECT_EQ(
        hal::pipewire::latencyFrames({ std::numeric_limits<float>::infinity(), 0, 0 }, 1024, 48000), most);
    // NaN and negative shares both end as 0, whereas infinity saturates. Converting any of them
    // straight to an unsigned integer would be undefined.
    EXPECT_EQ(hal::pipewire::latencyFrames({ std::nanf(""), 0, 0 }, 1024, 48000), 0u);
    EXPECT_EQ(hal::pipewire::latencyFrames({ -5.0f, 0, 0 }, 1024, 48000), 0u);
    // The frames part is already at the limit, so adding the nanoseconds must saturate and not
    // wrap round.
    EXPECT_EQ(hal::pipewire::latencyFrames({ 0.0f, most, UINT64_MAX }, most, 48000), most);
}

TEST(PipeWireGraphRules, PortsLinksAndTheClockReadFromTheirProperties)
{
    const auto port = hal::pipewire::portRecord({ { "node.id", "42" }, { "port.direction", "in" },
        { "port.monitor", "true" }, { "port.id", "3" }, { "audio.channel", "FL" },
        { "format.dsp", "32 bit float mono audio" }, { "port.name", "playback_FL" }, { "port.alias", "a" } });
    EXPECT_EQ(port.node, 42u);
    EXPECT_TRUE(port.input);
    EXPECT_TRUE(port.monitor);
    EXPECT_EQ(port.index, 3u);
    EXPECT_EQ(port.channel, "FL");
    // Bad fields fall back one by one: an unusable node or port id becomes 0, and a direction
    // other than "in" counts as not input.
    const auto odd = hal::pipewire::portRecord(
        { { "node.id", "-1" }, { "port.direction", "sideways" }, { "port.id", "x" } });
    EXPECT_EQ(odd.node, 0u);
    EXPECT_FALSE(odd.input);
    EXPECT_EQ(odd.index, 0u);
    const auto link
        = hal::pipewire::linkRecord({ { "link.output.node", "7" }, { "link.input.node", "99999999999" } });
    // The good end of the link is kept although the other does not fit 32 bits and becomes 0.
    EXPECT_EQ(link.outputNode, 7u);
    EXPECT_EQ(link.inputNode, 0u);

    const struct {
        std::map<std::string, std::uint32_t> settings;
        double rate;
        // The forced values win over the plain ones, so 96000 beats 44100. A zero counts as not
        // set and gives the same 48000 and 1024 as empty settings.
        std::uint32_t quantum;
    } clocks[] = {
        { {}, 48000.0, 1024 },
        { { { "clock.rate", 44100 }, { "clock.quantum", 256 } }, 44100.0, 256 },
        { { { "clock.rate", 44100 }, { "clock.force-rate", 96000 }, { "clock.force-quantum", 64 } }, 96000.0,
            64 },
        { { { "clock.rate", 0 }, { "clock.quantum", 0 } }, 48000.0, 1024 },
    };
    for (const auto& c : clocks) {
        // A fresh graph for each row, so that no rate or quantum carries over from the row before.
        hal::pipewire::Graph graph;
        hal::pipewire::applyClockSettings(c.settings, graph);
        EXPECT_EQ(graph.clockRate, c.rate);
        EXPECT_EQ(graph.quantum, c.quantum);
    }
}

} // namespace
