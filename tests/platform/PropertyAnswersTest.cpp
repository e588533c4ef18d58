/*
 * Checks how describe turns a plain model of a device, process, tap or system into property
 * answers, with no server involved. Each case builds a model, asks for one address and compares
 * the status, then the bytes or the string placed in PropertyData. Small helpers decode those
 * bytes as a number or as a list of object IDs. A separate test covers isSettable, which decides
 * from the model and the selector whether a property can be written.
 */
#include "platform/hal/PropertyAnswers.h"

#include "platform/hal/String.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace hal;

// Goes through copyOut, as a client's read would, with a four-byte buffer. A failed copy is
// reported and gives 0 unless something was written.
std::uint32_t number(const PropertyData& data)
{
    std::uint32_t value = 0;
    std::uint32_t size = sizeof value;
    EXPECT_EQ(data.copyOut(&size, &value), kNoError);
    return value;
}

std::vector<ObjectID> ids(const PropertyData& data)
{
    std::vector<ObjectID> out(data.bytes.size() / sizeof(ObjectID));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!out.empty())
        std::memcpy(out.data(), data.bytes.data(), data.bytes.size());
    return out;
}

// Has two input streams, 10 and 11, with 2 and 1 channels, and one output stream, 12, with 6. The
// paired figures are input first, then output, and they differ so that a mixed-up direction shows.
// Facts such as whether it is running are left unset, and several cases below depend on that.
model::Device duplex()
{
    model::Device device;
    device.uid = "duplex";
    device.streams = { { 10, 2, true, 0, 48000 }, { 11, 1, true, 0, 48000 }, { 12, 6, false, 0, 48000 } };
    device.latencyFrames = { 40, 300 };
    device.safetyOffsetFrames = { 8, 24 };
    return device;
}

// What a server leaves out of an object is not answered, and a figure per direction is answered in
// that direction only.
TEST(PropertyAnswers, AnswerWhatTheObjectSaysAndNothingItLeavesOut)
{
    model::Device known = duplex();
    known.runningSomewhere = true;
    known.aggregate = true;
    known.clockDeviceUID = "";
    model::Process named;
    named.iconName = "player";

    struct Case {
        const char* what;
        model::Object object;
        PropertyAddress address;
        OSStatus status;
        // Compared only when the answer succeeds and is not a string; for the other rows the 0 is
        // a filler.
        std::uint32_t value; // for a number
    };
    const Case cases[] = {
        { "running not said", duplex(), { kSelectorIsRunningSomewhere }, kUnknownPropertyError, 0 },
        { "running said", known, { kSelectorIsRunningSomewhere }, kNoError, 1 },
        { "no clock device", duplex(), { kSelectorAggregateClockDevice }, kUnknownPropertyError, 0 },
        { "clock device gone", known, { kSelectorAggregateClockDevice }, kNoError, 0 },
        { "class", known, { kSelectorClass }, kNoError, kClassAggregateDevice },
        { "input latency", duplex(), { kSelectorLatency, kScopeInput }, kNoError, 40 },
        { "output latency", duplex(), { kSelectorLatency, kScopeOutput }, kNoError, 300 },
        { "latency has no global value", duplex(), { kSelectorLatency }, kUnknownPropertyError, 0 },
        { "output safety offset", duplex(), { kSelectorSafetyOffset, kScopeOutput }, kNoError, 24 },
        { "configuration needs a direction", duplex(), { kSelectorStreamConfiguration },
            kUnknownPropertyError, 0 },
        { "no icon known", model::Process {}, { kSelectorProcessIconName }, kUnknownPropertyError, 0 },
        { "icon known", named, { kSelectorProcessIconName }, kNoError, 0 },
        { "process in a direction", named, { kSelectorName, kScopeOutput }, kUnknownPropertyError, 0 },
        { "another element", duplex(), { kSelectorClass, kScopeGlobal, 1 }, kUnknownPropertyError, 0 },
    };
    // The test stops at the first wrong status, because the data would mean nothing then, while a
    // wrong number lets the remaining cases run.
    for (const Case& c : cases) {
        PropertyData data;
        ASSERT_EQ(describe(c.object, c.address, 0, nullptr, &data), c.status) << c.what;
        if (c.status == kNoError && !data.string)
            EXPECT_EQ(number(data), c.value) << c.what;
    }
    PropertyData data;
    // A missing object is a bad object for element 0, but for element 1 the answer is an unknown
    // property: the element is checked before the object.
    EXPECT_EQ(describe(std::nullopt, { kSelectorClass }, 0, nullptr, &data), kBadObjectError);
    EXPECT_EQ(describe(std::nullopt, { kSelectorClass, kScopeGlobal, 1 }, 0, nullptr, &data),
        kUnknownPropertyError);
}

TEST(PropertyAnswers, StreamsAreListedByDirectionInputsFirst)
{
    struct Case {
        PropertyScope scope;
        std::vector<ObjectID> streams;
    };
    // Global lists both directions with inputs first. A scope that is neither global, input nor
    // output gives an empty list and no error.
    const Case cases[] = {
        { kScopeGlobal, { 10, 11, 12 } },
        { kScopeInput, { 10, 11 } },
        { kScopeOutput, { 12 } },
        { fourCC("ptru"), {} },
    };
    for (const Case& c : cases) {
        PropertyData data;
        ASSERT_EQ(describe(duplex(), { kSelectorStreams, c.scope }, 0, nullptr, &data), kNoError);
        EXPECT_EQ(ids(data), c.streams) << c.scope;
    }
    PropertyData layout;
    ASSERT_EQ(
        describe(duplex(), { kSelectorStreamConfiguration, kScopeInput }, 0, nullptr, &layout), kNoError);
    // The answer's bytes are themselves an AudioBufferList with one buffer per stream of the
    // direction, so the inputs give two buffers of 2 and 1 channels.
    const auto* list = reinterpret_cast<const AudioBufferList*>(layout.bytes.data());
    ASSERT_EQ(list->mNumberBuffers, 2u);
    EXPECT_EQ(list->mBuffers[0].mNumberChannels, 2u);
    EXPECT_EQ(list->mBuffers[1].mNumberChannels, 1u);
}

// A private aggregate is no device of the list, but its UID still finds it.
TEST(PropertyAnswers, SystemListsWhatIsListedAndTranslatesEveryUID)
{
    model::System system;
    // The last field says whether the device is listed: 5 appears in the device list and 9 does
    // not.
    system.devices = { { 5, "speakers", true }, { 9, "private.mix", false } };
    system.processes = { { 3, 100 }, { 4, 200 } };
    PropertyData listed;
    ASSERT_EQ(describe(system, { kSelectorDevices }, 0, nullptr, &listed), kNoError);
    EXPECT_EQ(ids(listed), std::vector<ObjectID> { 5 });

    String* uid = String::create("private.mix");
    PropertyData found;
    // The qualifier is the address of the string pointer, so its size must be that of a pointer.
    // The same question with a size of 4 is refused below.
    ASSERT_EQ(describe(system, { kSelectorTranslateUIDToDevice }, kPointerValueSize, &uid, &found), kNoError);
    EXPECT_EQ(number(found), 9u);
    PropertyData wrongSize;
    EXPECT_EQ(
        describe(system, { kSelectorTranslateUIDToDevice }, 4, &uid, &wrongSize), kBadPropertySizeError);
    // The test made this string and releases it after its last use as a qualifier.
    uid->release();

    // Processes are given as an object ID and then a pid, so pid 200 translates to object 4.
    const std::int32_t pid = 200;
    PropertyData process;
    ASSERT_EQ(describe(system, { kSelectorTranslatePIDToProcess }, sizeof pid, &pid, &process), kNoError);
    EXPECT_EQ(number(process), 4u);
    PropertyData size;
    // With no pid given the question still succeeds and answers kUnknownObject, so a missing
    // qualifier is not an error here, unlike one of the wrong size.
    ASSERT_EQ(describe(system, { kSelectorTranslatePIDToProcess }, 0, nullptr, &size), kNoError);
    EXPECT_EQ(number(size), kUnknownObject);
}

TEST(PropertyAnswers, DefaultsAndTapDescriptionsAreAllThatCanBeSet)
{
    model::System own;
    model::System following;
    // Differs from the other system in one fact: its system output was not chosen separately. That
    // makes the system output read-only, while the ordinary default output can still be set.
    following.systemOutputChosen = false;
    struct Case {
        model::Object object;
        PropertySelector selector;
        bool settable;
    };
    const Case cases[] = {
        { own, kSelectorDefaultOutputDevice, true },
        { own, kSelectorDefaultInputDevice, true },
        { own, kSelectorDefaultSystemOutputDevice, true },
        { following, kSelectorDefaultSystemOutputDevice, false },
        { following, kSelectorDefaultOutputDevice, true },
        { own, kSelectorDevices, false },
        { model::Tap {}, kSelectorTapDescription, true },
        { model::Tap {}, kSelectorName, false },
        { duplex(), kSelectorName, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSettable(c.object, { c.selector }), c.settable) << c.selector;
}

} // namespace
