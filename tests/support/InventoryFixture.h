#pragma once

#include "platform/dispatch/MainPump.h"
#include "platform/oslog/LogCapture.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>

namespace olbrix::test {

/// An inventory over a fresh emulated world, counting its publications.
template <typename Inventory> class InventoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        inventory.onUpdate = [this] { ++publications; };
    }

    // Activates and waits for the first publication.
    void activate()
    {
        inventory.activate();
        ASSERT_TRUE(waitForPublications(1));
    }

    bool waitForPublications(int count)
    {
        return dispatch::pumpMainUntil([&] { return publications >= count; });
    }

    EmulatedWorld world;
    oslog::LogCapture log { "inventory" };
    Inventory inventory;
    int publications = 0;
};

} // namespace olbrix::test
