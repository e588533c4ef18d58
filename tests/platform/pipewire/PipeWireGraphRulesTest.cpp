#include "platform/hal/PropertyAddress.h"
#include "platform/hal/pipewire/GraphRules.h"

#include <gtest/gtest.h>

namespace {

using hal::pipewire::Properties;

TEST(PipeWireGraphRules, MediaClassGivesTheNodesRole)
{
    using hal::pipewire::NodeRole;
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
    const Case cases[] = {
        // A native client: only the client knows who it is.
        { {},
            { { "application.process.id", "41" }, { "application.name", "Player" },
                { "application.process.binary", "player" }, { "application.icon-name", "player-icon" } },
            { 41, "player", "Player", "player-icon" } },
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
        { { { "application.process.id", "junk" } }, {}, { -1, "", "", "" } },
        { { { "application.process.id", "0" } }, {}, { -1, "", "", "" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(hal::pipewire::identityOf(c.node, c.client), c.identity) << c.identity.pid;
}

TEST(PipeWireGraphRules, DefaultNodeValuesReadAndWrite)
{
    EXPECT_EQ(hal::pipewire::defaultNodeName("{\"name\":\"sinkA\"}"), "sinkA");
    EXPECT_EQ(hal::pipewire::defaultNodeName("{ \"name\": \"alsa_output.usb\" }"), "alsa_output.usb");
    EXPECT_EQ(hal::pipewire::defaultNodeName("{ \"name\": \"a\\\"b\" }"), "a\"b");
    EXPECT_EQ(hal::pipewire::defaultNodeName("{}"), "");
    EXPECT_EQ(hal::pipewire::defaultNodeName("{ \"name\": \"unterminated }"), "");
    EXPECT_EQ(hal::pipewire::defaultNodeName(""), "");
    for (const char* name : { "sinkA", "with \"quotes\"", "back\\slash" })
        EXPECT_EQ(hal::pipewire::defaultNodeName(hal::pipewire::defaultNodeValue(name)), name);
}

TEST(PipeWireGraphRules, NumbersAndLatencies)
{
    EXPECT_EQ(hal::pipewire::positiveNumber("48000"), 48000u);
    EXPECT_EQ(hal::pipewire::positiveNumber("0"), std::nullopt);
    EXPECT_EQ(hal::pipewire::positiveNumber("12x"), std::nullopt);
    EXPECT_EQ(hal::pipewire::positiveNumber(""), std::nullopt);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024/48000", 48000), 1024u);
    EXPECT_EQ(hal::pipewire::fractionFrames("512/44100", 48000), 557u);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024", 48000), std::nullopt);
    EXPECT_EQ(hal::pipewire::fractionFrames("1024/0", 48000), std::nullopt);
    EXPECT_EQ(hal::pipewire::latencyFrames({ 1.0f, 0, 0 }, 1024, 48000), 1024u);
    EXPECT_EQ(hal::pipewire::latencyFrames({ 0.0f, 256, 1'000'000 }, 1024, 48000), 304u);
    EXPECT_EQ(hal::pipewire::latencyFrames({}, 1024, 48000), 0u);
}

} // namespace
