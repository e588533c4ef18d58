#pragma once

// The PipeWire world with a capture permission asked afresh and a mix controller over it.
#include "app/chain/MasterChainController.h"
#include "app/permissions/CapturePermission.h"
#include "support/PipeWireWorld.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

class ChainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(world.server(), nullptr) << world.error();
        QSettings().remove(CapturePermission::kSettingsKey);
        permission = std::make_unique<CapturePermission>();
        chain = std::make_unique<MasterChainController>(*permission);
    }
    void TearDown() override
    {
        chain.reset();
        permission.reset();
    }

    PipeWireWorld world;
    std::unique_ptr<CapturePermission> permission;
    std::unique_ptr<MasterChainController> chain;
};

} // namespace olbrix::test
