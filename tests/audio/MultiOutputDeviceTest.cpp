/*
 * Resolves sets of output UIDs and checks which device results: a lone output is used directly,
 * several are joined in a private aggregate. Calls go through a RecordingServer in front of the
 * emulated one, so a test can inspect the dictionaries aggregates were created from and the IDs
 * that were destroyed. MultiOutputDevice holds at most one aggregate and gives it up on the next
 * resolve or in its destructor. Its trace and the captured log are checked for the route taken and
 * the outcome.
 */
#include "audio/MultiOutputDevice.h"

#include "RecordingServer.h"
#include "core/AppIdentity.h"
#include "platform/oslog/LogCapture.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>

using namespace olbrix;
using olbrix::test::EmulatedWorld;

namespace {

class MultiOutputDeviceTest : public ::testing::Test {
protected:
    MultiOutputDeviceTest()
    {
        hal::DeviceDescription hdmi;
        hdmi.uid = "test.hdmi";
        hdmi.name = "Test HDMI";
        hdmi.outputStreams = { 2 };
        world.server().addDevice(hdmi);
        hal::installServer(recorder);
    }
    // Puts the emulated server back before the members go: device is declared last and destroyed
    // first, so an aggregate it still holds is destroyed while world is alive.
    ~MultiOutputDeviceTest() override { hal::installServer(emulated); }

    std::uint32_t deviceCount()
    {
        std::uint32_t size = 0;
        hal::getPropertyDataSize(hal::kSystemObject, { hal::kSelectorDevices }, 0, nullptr, &size);
        // An object ID takes four bytes, so the byte size gives the count without reading the
        // list.
        return size / 4;
    }

    // Private aggregates are left out of the device list; ask the object itself.
    static bool exists(hal::ObjectID id)
    {
        std::uint32_t size = 0;
        // Asking for the size of the UID is enough; a destroyed object answers with an error.
        return hal::getPropertyDataSize(id, { hal::kSelectorDeviceUID }, 0, nullptr, &size) == hal::kNoError;
    }

    static const hal::PropertyValue& at(const hal::Dictionary& d, const char* key) { return d.at(key); }

    EmulatedWorld world;
    // Member order matters: world has to exist before installedServer is read, and recorder wraps
    // the pointer read here.
    std::shared_ptr<hal::Server> emulated = hal::installedServer();
    std::shared_ptr<RecordingServer> recorder = std::make_shared<RecordingServer>(emulated);
    oslog::LogCapture log { "multi-output" };
    MultiOutputDevice device;
};

// A and B exist in the emulated world, A being its default output; C is added by the fixture.
const QString A = QStringLiteral("test.speakers");
const QString B = QStringLiteral("test.usb");
const QString C = QStringLiteral("test.hdmi");

} // namespace

TEST_F(MultiOutputDeviceTest, OneOutputIsOpenedDirectly)
{
    // The repeated A counts once, and the clock choice B is not among the outputs, so neither
    // leads to an aggregate.
    const auto resolution = device.resolve({ A, A }, B, {});
    EXPECT_EQ(resolution.deviceID, world.speakers);
    EXPECT_EQ(resolution.route, OutputRoute::direct(A));
    EXPECT_FALSE(resolution.isPrivateAggregate);
    EXPECT_TRUE(recorder->createdAggregates().empty());
    EXPECT_EQ(device.trace(),
        (QStringList { QStringLiteral("route: direct(uid: \"test.speakers\")"),
            QStringLiteral("direct → device %1 (test.speakers) — no aggregate needed")
                .arg(world.speakers) }));
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(MultiOutputDeviceTest, SeveralOutputsBecomeAStackedPrivateAggregateWithTheClockFirst)
{
    // B is picked as the clock, so it moves to the front while the others keep their order. A
    // drift choice for a UID that is not a member is ignored.
    const auto resolution
        = device.resolve({ A, B, C }, B, { { C, false }, { QStringLiteral("not.a.member"), false } });
    EXPECT_TRUE(resolution.isPrivateAggregate);
    EXPECT_EQ(resolution.route, OutputRoute::aggregate(B, { A, C }));
    EXPECT_TRUE(exists(resolution.deviceID));
    EXPECT_EQ(device.aggregateID(), resolution.deviceID);

    ASSERT_EQ(recorder->createdAggregates().size(), 1u);
    const auto d = recorder->createdAggregates()[0];
    EXPECT_EQ(*at(d, "name").as<std::string>(), "OLBRIX Output");
    const auto uid = QString::fromStdString(*at(d, "uid").as<std::string>());
    EXPECT_TRUE(uid.startsWith(QStringLiteral("org.olbrix.olbrix.output."))) << uid.toStdString();
    EXPECT_EQ(uid.size(), QStringLiteral("org.olbrix.olbrix.output.").size() + 36);
    EXPECT_EQ(at(d, "private"), hal::PropertyValue(true));
    EXPECT_EQ(at(d, "stacked"), hal::PropertyValue(true));
    EXPECT_EQ(*at(d, "master").as<std::string>(), "test.usb");
    // Drift correction is off for the clock itself, on by default for A, which has no entry in the
    // choices, and off for C as asked.
    const hal::PropertyArray expected {
        hal::Dictionary { { "uid", "test.usb" }, { "drift", false } },
        hal::Dictionary { { "uid", "test.speakers" }, { "drift", true } },
        hal::Dictionary { { "uid", "test.hdmi" }, { "drift", false } },
    };
    EXPECT_EQ(*at(d, "subdevices").as<hal::PropertyArray>(), expected);
    EXPECT_EQ(device.trace().at(0),
        QStringLiteral("route: aggregate(main: \"test.usb\", others: [\"test.speakers\", \"test.hdmi\"])"));
    EXPECT_EQ(device.trace().at(1),
        QStringLiteral("AudioHardwareCreateAggregateDevice → status 0, id %1, clock=test.usb, "
                       "drift on [\"test.speakers\"]")
            .arg(resolution.deviceID));
}

TEST_F(MultiOutputDeviceTest, DriftChoiceForTheClockDeviceChangesNothing)
{
    // With no clock named, the first output A becomes it, and its requested true is overridden
    // with false.
    device.resolve({ A, B }, std::nullopt, { { A, true }, { B, true } });
    const auto d = recorder->createdAggregates().at(0);
    EXPECT_EQ(*at(d, "subdevices").as<hal::PropertyArray>(),
        (hal::PropertyArray { hal::Dictionary { { "uid", "test.speakers" }, { "drift", false } },
            hal::Dictionary { { "uid", "test.usb" }, { "drift", true } } }));
}

TEST_F(MultiOutputDeviceTest, ResolvingAgainReplacesTheAggregate)
{
    const auto first = device.resolve({ A, B }, std::nullopt, {});
    const auto second = device.resolve({ A, C }, std::nullopt, {});
    EXPECT_FALSE(exists(first.deviceID));
    EXPECT_TRUE(exists(second.deviceID));
    EXPECT_EQ(recorder->destroyedAggregates(), std::vector<hal::ObjectID> { first.deviceID });
    ASSERT_EQ(recorder->createdAggregates().size(), 2u);
    EXPECT_NE(*at(recorder->createdAggregates()[0], "uid").as<std::string>(),
        *at(recorder->createdAggregates()[1], "uid").as<std::string>());
    EXPECT_EQ(device.trace().at(2),
        QStringLiteral("AudioHardwareDestroyAggregateDevice(%1) → status 0").arg(first.deviceID));
    EXPECT_NE(first.deviceID, second.deviceID);
    // Going back to one output needs no aggregate, so the second one is destroyed as well.
    device.resolve({ A }, std::nullopt, {});
    EXPECT_EQ(recorder->destroyedAggregates().size(), 2u);
    EXPECT_FALSE(device.aggregateID());
}

TEST_F(MultiOutputDeviceTest, ErrorsLeaveNoAggregate)
{
    struct Case {
        QStringList selected;
        QString description;
    };
    const Case cases[] = {
        { {}, QStringLiteral("No outputs selected.") },
        { { QStringLiteral("gone.1") }, QStringLiteral("Output device gone.1 is no longer connected.") },
        { { A, QStringLiteral("gone.1"), QStringLiteral("gone.2") },
            QStringLiteral("Output device gone.1 is no longer connected.") },
    };
    for (const auto& c : cases) {
        // Every case starts with an aggregate in place, so the checks below show that a failed
        // resolve gives up the old one too.
        device.resolve({ A, B }, std::nullopt, {});
        const auto created = recorder->createdAggregates().size();
        try {
            device.resolve(c.selected, std::nullopt, {});
            ADD_FAILURE() << "no error";
        } catch (const MultiOutputDevice::DeviceError& error) {
            EXPECT_EQ(error.description(), c.description);
        }
        EXPECT_FALSE(device.aggregateID());
        EXPECT_EQ(recorder->createdAggregates().size(), created) << "nothing created";
    }
    EXPECT_EQ(deviceCount(), 4u);
}

TEST_F(MultiOutputDeviceTest, FailedCreationIsReportedWithItsStatus)
{
    hal::FaultRule rule;
    rule.call = hal::Call::createAggregateDevice;
    rule.status = -66;
    // The fault sits in the emulated world's server and makes creation return -66, with the ID
    // reported as 0.
    world.server().injectFault(rule);
    try {
        device.resolve({ A, B }, std::nullopt, {});
        FAIL() << "no error";
    } catch (const MultiOutputDevice::DeviceError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("AudioHardwareCreateAggregateDevice failed (-66)."));
    }
    EXPECT_TRUE(device.trace().back().startsWith(
        QStringLiteral("AudioHardwareCreateAggregateDevice → status -66, id 0")));
    EXPECT_FALSE(device.aggregateID());
}

TEST_F(MultiOutputDeviceTest, DestructionDestroysTheAggregateAndQuietDestroyWritesNothing)
{
    hal::ObjectID aggregate = 0;
    {
        MultiOutputDevice owner;
        // Nothing has been created yet, so this call has no aggregate to destroy and leaves the
        // trace empty.
        owner.destroyAggregate();
        EXPECT_TRUE(owner.trace().isEmpty());
        aggregate = owner.resolve({ A, B }, std::nullopt, {}).deviceID;
        EXPECT_TRUE(exists(aggregate));
    }
    EXPECT_FALSE(exists(aggregate));
}

TEST_F(MultiOutputDeviceTest, TraceKeepsTheLatestFortyLines)
{
    for (int i = 0; i < 41; ++i) // one route line and one device line each: 82 lines
        device.resolve({ A }, std::nullopt, {});
    ASSERT_EQ(device.trace().size(), MultiOutputDevice::kTraceLimit);
    // Lines come in pairs, so an even limit drops whole pairs and the oldest line kept is a route
    // line.
    EXPECT_TRUE(device.trace().front().startsWith(QStringLiteral("route: ")));
    EXPECT_EQ(log.messages().size(), 82u) << "the log keeps every line";
}

TEST_F(MultiOutputDeviceTest, LooksDevicesUpByUIDAndReadsTheDefaultOutput)
{
    EXPECT_EQ(MultiOutputDevice::deviceID(B), world.usb);
    // UIDs are compared exactly; the trailing space makes this one unknown.
    EXPECT_EQ(MultiOutputDevice::deviceID(QStringLiteral("test.usb ")), std::nullopt);
    EXPECT_EQ(MultiOutputDevice::defaultOutputUID(), A);
    hal::FaultRule rule;
    rule.selector = hal::kSelectorDefaultOutputDevice;
    world.server().injectFault(rule);
    EXPECT_EQ(MultiOutputDevice::defaultOutputUID(), std::nullopt);
    // The rule is reused for another selector, so the first fault is cleared to leave only the
    // device list failing.
    world.server().clearFaults();
    rule.selector = hal::kSelectorDevices;
    world.server().injectFault(rule);
    EXPECT_EQ(MultiOutputDevice::deviceID(B), std::nullopt);
}

TEST_F(MultiOutputDeviceTest, ADeviceWhoseUIDCannotBeReadIsPassedOverWithALine)
{
    hal::FaultRule rule;
    rule.call = hal::Call::getPropertyData;
    // Limits the fault to the speakers' UID; the USB device can still be read, and the search has
    // to go on past the failure.
    rule.object = world.speakers;
    rule.selector = hal::kSelectorDeviceUID;
    world.server().injectFault(rule);
    EXPECT_EQ(MultiOutputDevice::deviceID(B), world.usb);
    ASSERT_EQ(log.messages().size(), 1u);
    const std::string line
        = "device " + std::to_string(world.speakers) + " passed over looking for test.usb: ";
    EXPECT_TRUE(log.messages()[0].starts_with(line)) << log.messages()[0];
}
