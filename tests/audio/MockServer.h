/*
 * Lets a test answer audio server calls itself: the installed server is a mock, and the test's
 * expectations decide the status, sizes and bytes that the calling code sees. The fixture puts the
 * mock in place before the test body and takes it out afterwards, and selectorIs narrows an
 * expectation to one property.
 */
#pragma once

#include "platform/hal/Hal.h"

#include <gmock/gmock.h>

// A scripted audio server for the property reads whose edge cases (short reads, empty answers,
// a success without a string) the emulated server has no reason to produce.
class MockServer : public hal::Server {
public:
    MOCK_METHOD(bool, hasProperty, (hal::ObjectID, const hal::PropertyAddress&), (override));
    MOCK_METHOD(
        hal::OSStatus, isPropertySettable, (hal::ObjectID, const hal::PropertyAddress&, bool*), (override));
    // Sizes and data come back through pointers, and an expected call writes nothing there unless
    // the test gives it an action that does.
    MOCK_METHOD(hal::OSStatus, getPropertyDataSize,
        (hal::ObjectID, const hal::PropertyAddress&, std::uint32_t, const void*, std::uint32_t*), (override));
    MOCK_METHOD(hal::OSStatus, getPropertyData,
        (hal::ObjectID, const hal::PropertyAddress&, std::uint32_t, const void*, std::uint32_t*, void*),
        (override));
    MOCK_METHOD(hal::OSStatus, setPropertyData,
        (hal::ObjectID, const hal::PropertyAddress&, std::uint32_t, const void*, std::uint32_t, const void*),
        (override));
    MOCK_METHOD(hal::OSStatus, addPropertyListener,
        (hal::ObjectID, const hal::PropertyAddress&, dispatch::Queue, hal::PropertyListenerBlock),
        (override));
    MOCK_METHOD(hal::OSStatus, removePropertyListener,
        (hal::ObjectID, const hal::PropertyAddress&, dispatch::Queue, hal::PropertyListenerBlock),
        (override));
    MOCK_METHOD(hal::OSStatus, createProcessTap, (const hal::TapDescription&, hal::ObjectID*), (override));
    MOCK_METHOD(hal::OSStatus, destroyProcessTap, (hal::ObjectID), (override));
    MOCK_METHOD(hal::OSStatus, createAggregateDevice, (const hal::Dictionary&, hal::ObjectID*), (override));
    MOCK_METHOD(hal::OSStatus, destroyAggregateDevice, (hal::ObjectID), (override));
    MOCK_METHOD(hal::OSStatus, createIOProcIDWithBlock,
        (hal::IOProcID*, hal::ObjectID, dispatch::Queue, hal::IOBlock), (override));
    MOCK_METHOD(hal::OSStatus, destroyIOProcID, (hal::ObjectID, hal::IOProcID), (override));
    MOCK_METHOD(hal::OSStatus, deviceStart, (hal::ObjectID, hal::IOProcID), (override));
    MOCK_METHOD(hal::OSStatus, deviceStop, (hal::ObjectID, hal::IOProcID), (override));
};

// Installs a strict mock as the audio server for one test.
class MockServerTest : public ::testing::Test {
protected:
    void SetUp() override { hal::installServer(server); }
    // The member server is destroyed after TearDown, so the mock is still alive while it is
    // uninstalled.
    void TearDown() override { hal::installServer(nullptr); }

    // Strict: a call with no matching expectation fails the test instead of only warning.
    std::shared_ptr<::testing::StrictMock<MockServer>> server
        = std::make_shared<::testing::StrictMock<MockServer>>();
};

// Matches on the selector alone, so an expectation holds whatever else the address contains.
inline auto selectorIs(hal::PropertySelector selector)
{
    return ::testing::Field(&hal::PropertyAddress::selector, selector);
}
