/*
 * Scripts a mocked HAL server to check how AudioObject turns raw property calls into arrays,
 * strings, channel counts and process ids. Array and channel reads ask for the size first and then
 * fetch the data, so a test can fail either step or let the two disagree. Array, string and
 * process lookups report failure by throwing CoreAudioError with status and selector, while
 * channelCount answers zero. Chained WillOnce actions are used up in order, so the calls below
 * each script must follow the same order.
 */
#include "audio/CoreAudioProperty.h"

#include "MockServer.h"
#include "audio/FourCharCode.h"

#include <cstring>

using namespace olbrix;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;

namespace {

// Writes `values` into the caller's room, at most what fits, and reports the bytes written.
template <typename T> auto deliver(std::vector<T> values)
{
    // The values are captured by copy because the action runs later, long after the argument of
    // deliver is gone. The size pointer works both ways: it holds the caller's room on entry and
    // the bytes written on return.
    return [values](hal::ObjectID, const hal::PropertyAddress&, std::uint32_t, const void*,
               std::uint32_t* size, void* data) {
        const auto bytes = std::min<std::uint32_t>(*size, std::uint32_t(values.size() * sizeof(T)));
        std::memcpy(data, values.data(), bytes);
        *size = bytes;
        return hal::kNoError;
    };
}

constexpr auto kDevices = hal::kSelectorDevices;

} // namespace

using CoreAudioProperty = MockServerTest;

TEST_F(CoreAudioProperty, ReadArrayWithLessThanOneElementReadsNoData)
{
    // An element takes 4 bytes, so 0 and 3 bytes both round down to no elements. The result is
    // empty and no data read is scripted.
    for (std::uint32_t size : { 0u, 3u }) {
        EXPECT_CALL(*server, getPropertyDataSize(1, selectorIs(kDevices), 0, nullptr, _))
            .WillOnce(DoAll(SetArgPointee<4>(size), Return(hal::kNoError)));
        EXPECT_TRUE(AudioObject::system().readArray<std::uint32_t>(kDevices, hal::kScopeGlobal).empty());
    }
}

TEST_F(CoreAudioProperty, ReadArrayKeepsOnlyWhatTheReadReturned)
{
    // The size query promises 16 bytes, room for four ids, but the read returns 8. The result must
    // shrink to two ids instead of keeping two zero entries at the end.
    EXPECT_CALL(*server, getPropertyDataSize(1, selectorIs(kDevices), 0, nullptr, _))
        .WillOnce(DoAll(SetArgPointee<4>(16u), Return(hal::kNoError)));
    // A device left between the size query and the read.
    EXPECT_CALL(*server, getPropertyData(1, selectorIs(kDevices), 0, nullptr, _, _))
        .WillOnce(deliver<std::uint32_t>({ 41, 42 }));
    EXPECT_EQ(AudioObject::system().readArray<std::uint32_t>(kDevices, hal::kScopeGlobal),
        (std::vector<std::uint32_t> { 41, 42 }));
}

TEST_F(CoreAudioProperty, FailedReadsThrowWithStatusAndSelector)
{
    // Two rounds: in the first the size query fails, so the data is not read; in the second it
    // promises 8 bytes and the read fails with -50. The loop below expects the statuses in that
    // order.
    EXPECT_CALL(*server, getPropertyDataSize(1, selectorIs(kDevices), 0, nullptr, _))
        .WillOnce(Return(hal::kBadObjectError))
        .WillOnce(DoAll(SetArgPointee<4>(8u), Return(hal::kNoError)));
    EXPECT_CALL(*server, getPropertyData(1, selectorIs(kDevices), 0, nullptr, _, _))
        .WillOnce(Return(hal::OSStatus(-50)));
    for (hal::OSStatus expected : { hal::kBadObjectError, hal::OSStatus(-50) }) {
        try {
            AudioObject::system().readArray<std::uint32_t>(kDevices, hal::kScopeGlobal);
            // ADD_FAILURE records the problem and carries on, so the second round still runs; FAIL
            // would leave the test here.
            ADD_FAILURE() << "no error";
        } catch (const CoreAudioError& error) {
            EXPECT_EQ(error.status(), expected);
            EXPECT_EQ(error.selector(), kDevices);
        }
    }
}

TEST_F(CoreAudioProperty, ReadStringCopiesAndReleasesOrThrowsWithoutAString)
{
    const auto uid = hal::kSelectorDeviceUID;
    // Taken before the script creates its string. The count returns to this value only if
    // readString releases the string it was handed.
    const auto liveBefore = hal::String::liveCount();
    EXPECT_CALL(*server, getPropertyData(7, selectorIs(uid), 0, nullptr, _, _))
        .WillOnce(deliver<hal::String*>({ hal::String::create("Speakers-UID") }))
        .WillOnce(deliver<hal::String*>({ nullptr }))
        .WillOnce(Return(hal::kUnknownPropertyError));
    EXPECT_EQ(AudioObject(7).readString(uid, hal::kScopeGlobal), QStringLiteral("Speakers-UID"));
    EXPECT_EQ(hal::String::liveCount(), liveBefore);
    try {
        AudioObject(7).readString(uid, hal::kScopeGlobal);
        ADD_FAILURE() << "no error";
    } catch (const CoreAudioError& error) {
        // The read succeeded but delivered a null string. This still counts as an error, and it
        // carries the successful status 0.
        EXPECT_EQ(error.description(), QStringLiteral("CoreAudio error 0 reading 'uid '"));
    }
    EXPECT_THROW(AudioObject(7).readString(uid, hal::kScopeGlobal), CoreAudioError);
}

TEST_F(CoreAudioProperty, ChannelCountSumsStreamsAndIsZeroOnAnyFailure)
{
    const auto layout = hal::kSelectorStreamConfiguration;
    // Two streams of 2 and 6 channels, which should add up to 8.
    hal::BufferListStorage streams({ 2, 6 }, 16);
    const auto bytes = std::uint32_t(hal::bufferListSize(2));
    // Four size queries but only two data reads: the second call gets size 0 and the third an
    // error, so both stop before reading. The fourth gets a valid size and then fails in the read.
    EXPECT_CALL(*server, getPropertyDataSize(9, selectorIs(layout), 0, nullptr, _))
        .WillOnce(DoAll(SetArgPointee<4>(bytes), Return(hal::kNoError)))
        .WillOnce(DoAll(SetArgPointee<4>(0u), Return(hal::kNoError)))
        .WillOnce(Return(hal::kBadObjectError))
        .WillOnce(DoAll(SetArgPointee<4>(bytes), Return(hal::kNoError)));
    EXPECT_CALL(*server, getPropertyData(9, selectorIs(layout), 0, nullptr, _, _))
        .WillOnce([&](auto, auto&, auto, auto, std::uint32_t* size, void* data) {
            std::memcpy(data, streams.list(), bytes);
            *size = bytes;
            return hal::kNoError;
        })
        .WillOnce(Return(hal::kBadObjectError));
    EXPECT_EQ(AudioObject(9).channelCount(hal::kScopeOutput), 8);
    EXPECT_EQ(AudioObject(9).channelCount(hal::kScopeOutput), 0); // no streams
    EXPECT_EQ(AudioObject(9).channelCount(hal::kScopeOutput), 0); // not a device
    EXPECT_EQ(AudioObject(9).channelCount(hal::kScopeOutput), 0); // failed read
}

TEST_F(CoreAudioProperty, ProcessObjectPassesThePidAsQualifier)
{
    EXPECT_CALL(*server, getPropertyData(1, selectorIs(hal::kSelectorTranslatePIDToProcess), 4, _, _, _))
        .WillOnce([](auto, auto&, auto, const void* qualifier, std::uint32_t* size, void* data) {
            std::int32_t pid;
            // The mock answers 77 only for pid 4242, so the result shows that the pid travelled as
            // a 4-byte qualifier.
            std::memcpy(&pid, qualifier, 4);
            const std::uint32_t object = pid == 4242 ? 77 : 0;
            std::memcpy(data, &object, 4);
            *size = 4;
            return hal::kNoError;
        })
        .WillOnce(Return(hal::kBadObjectError));
    EXPECT_EQ(AudioObject::processObjectID(4242), 77u);
    try {
        AudioObject::processObjectID(4242);
        ADD_FAILURE() << "no error";
    } catch (const CoreAudioError& error) {
        // The error names the translation selector, so a failed lookup can be told from other
        // failed reads.
        EXPECT_EQ(fourCharString(error.selector()), QStringLiteral("id2p"));
    }
}
