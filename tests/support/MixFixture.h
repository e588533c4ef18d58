#pragma once

#include "app/chain/MasterChainController.h"
#include "app/permissions/CapturePermission.h"
#include "support/HeldTimers.h"
#include "support/MixWorld.h"
#include "support/RecordingPresenter.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace olbrix::test {

// A mix controller over the mix test world, with a fresh capture-permission record and a
// recording presenter. Main thread.
class MixFixture : public ::testing::Test {
protected:
    MixFixture()
    {
        QSettings().remove(CapturePermission::kSettingsKey);
        permission = std::make_unique<CapturePermission>();
        chain = std::make_unique<MasterChainController>(*permission);
    }
    ~MixFixture() override
    {
        chain.reset();
        permission.reset();
    }

    static QString qs(const std::string& text) { return QString::fromStdString(text); }
    QString appA() const { return QStringLiteral("app.") + QString::number(world.appA); }
    QString appB() const { return QStringLiteral("app.") + QString::number(world.appB); }
    void addA() { chain->addChannel(AppSource { world.appA }, QStringLiteral("App A")); }
    void addB() { chain->addChannel(AppSource { world.appB }, QStringLiteral("App B")); }

    // Makes every matching call of the server answer `status`.
    hal::FaultID fail(
        hal::Call call, hal::OSStatus status, std::optional<hal::ObjectID> object = std::nullopt)
    {
        hal::FaultRule rule;
        rule.call = call;
        rule.object = object;
        rule.status = status;
        return world.server().injectFault(rule);
    }

    // Runs the emulated world for `seconds`, ticking the meters as the 0.25 s timer would.
    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.25) {
            world.advance(0.25);
            chain->refreshMeters();
        }
    }

    HeldTimers heldTimers { &MixRun::staticMetaObject };
    MixWorld world;
    RecordingPresenter presenter;
    std::unique_ptr<CapturePermission> permission;
    std::unique_ptr<MasterChainController> chain;
};

} // namespace olbrix::test
