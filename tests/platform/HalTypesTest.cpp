/*
 * Checks the HAL's basic types on their own: codes, counted strings, buffer layout, tap
 * descriptions and property values, and then how the property calls answer when no server is
 * installed.
 */
#include "platform/hal/Hal.h"

#include <gtest/gtest.h>

namespace {

TEST(HalTypes, FourCharacterCodesPutTheFirstCharacterInTheHighByte)
{
    // The letters d, e, v and # are 0x64, 0x65, 0x76 and 0x23 and are packed in reading order. The
    // next code shows that a trailing space counts as a character.
    EXPECT_EQ(hal::fourCC("dev#"), 0x64657623u);
    EXPECT_EQ(hal::fourCC("uid "), 0x75696420u);
    EXPECT_EQ(hal::kUnknownPropertyError, 0x77686F3F);
    EXPECT_EQ(hal::kBadObjectError, 0x216F626A);
    EXPECT_EQ(hal::kBadPropertySizeError, 0x2173697A);
    EXPECT_EQ(hal::kUnsupportedOperationError, 0x756E6F70);
    EXPECT_EQ(hal::kIllegalOperationError, 0x6E6F7065);
}

TEST(HalTypes, StringObjectsAreCountedUntilTheLastRelease)
{
    // Counts are compared with this starting value, so strings still alive elsewhere in the
    // program do not matter.
    const auto before = hal::String::liveCount();
    hal::String* text = hal::String::create("Speakers");
    EXPECT_EQ(hal::String::liveCount(), before + 1);
    // The count goes from one to two and back to one, so the text must still be readable below;
    // the release after that is the last.
    text->retain();
    text->release();
    EXPECT_EQ(text->value(), "Speakers");
    EXPECT_EQ(hal::String::liveCount(), before + 1);
    hal::release(text);
    EXPECT_EQ(hal::String::liveCount(), before);
}

TEST(HalTypes, BufferListStorageLaysOutOneInterleavedBufferPerStream)
{
    hal::BufferListStorage storage({ 2, 1, 4 }, 256);
    storage.prepare(100);
    const hal::AudioBufferList* list = storage.list();
    ASSERT_EQ(list->mNumberBuffers, 3u);
    EXPECT_EQ(list->mBuffers[0].mNumberChannels, 2u);
    // Bytes are frames times channels times 4 per float: 100 frames give 800, 400 and 1600 bytes,
    // although the storage was made for up to 256 frames.
    EXPECT_EQ(list->mBuffers[0].mDataByteSize, 100u * 2 * 4);
    EXPECT_EQ(list->mBuffers[1].mDataByteSize, 100u * 1 * 4);
    EXPECT_EQ(list->mBuffers[2].mDataByteSize, 100u * 4 * 4);
    // With 100 frames of 4 channels, index 399 is the last sample in use. Preparing again must
    // clear it, or one cycle's sound would leak into the next.
    storage.samples(2)[399] = 1.0f;
    storage.prepare(100);
    EXPECT_EQ(storage.samples(2)[399], 0.0f);
    // The second 4 is padding after the count, which aligns the buffers because they contain a
    // pointer.
    EXPECT_EQ(hal::bufferListSize(3), 4 + 4 + 3 * sizeof(hal::AudioBuffer));
}

TEST(HalTypes, TapDescriptionsGetFreshUUIDs)
{
    const auto one = hal::TapDescription::stereoMixdownOfProcesses({ 7 });
    const auto two = hal::TapDescription::stereoGlobalTapButExcludeProcesses({ 7 });
    EXPECT_FALSE(one.isExclusive);
    EXPECT_TRUE(two.isExclusive);
    EXPECT_EQ(one.uuid.size(), 36u);
    EXPECT_NE(one.uuid, two.uuid);
}

TEST(HalTypes, PropertyValuesReadAsTheirKinds)
{
    hal::Dictionary entry { { "uid", "A" }, { "drift", true } };
    hal::PropertyValue value(hal::PropertyArray { entry });
    ASSERT_NE(value.as<hal::PropertyArray>(), nullptr);
    const auto* dict = value.as<hal::PropertyArray>()->front().as<hal::Dictionary>();
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(*dict->at("uid").as<std::string>(), "A");
    EXPECT_EQ(dict->at("drift").flag(), true);
    EXPECT_EQ(hal::PropertyValue(1).flag(), true);
    // A string has no truth value, so the answer is empty rather than false, whereas the number 1
    // counts as true.
    EXPECT_EQ(hal::PropertyValue("x").flag(), std::nullopt);
}

TEST(HalSurface, AnswersNotRunningWithoutAServer)
{
    hal::installServer(nullptr);
    std::uint32_t size = 4;
    std::uint32_t value = 0;
    EXPECT_EQ(hal::getPropertyData(hal::kSystemObject, { hal::kSelectorDevices }, 0, nullptr, &size, &value),
        hal::kNotRunningError);
    EXPECT_FALSE(hal::hasProperty(hal::kSystemObject, { hal::kSelectorDevices }));
}

} // namespace
