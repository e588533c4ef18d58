#pragma once

#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/permissions/CapturePermission.h"
#include "app/probe/ProbeController.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// The tool windows' model in their tests: the applications the test lists in `rail` (named by
// the last piece of their bundle id), no input devices, the fixture's capture controller and
// bench controllers over the fixture's capture permission. Main thread.
class ToolModel final : public ViewModel {
public:
    explicit ToolModel(CapturePermission& permission, CaptureController* capture = nullptr)
        : m_permission(permission)
        , m_capture(capture)
    {
    }

    QList<AudioDeviceInfo> devices() override { return {}; }
    std::optional<std::uint32_t> defaultOutputID() override { return std::nullopt; }
    QList<AudioProcessInfo> processes() override { return rail; }
    QList<AudioProcessInfo> railProcesses() override { return rail; }
    QString displayName(const AudioProcessInfo& process) override
    {
        return process.bundleID->section(QLatin1Char('.'), -1);
    }
    QList<AudioDeviceInfo> inputDevices() override { return {}; }
    QList<AudioDeviceInfo> outputDevices() override { return {}; }
    QStringList defaultBadges(const AudioDeviceInfo&) override { return {}; }
    MasterChainController& chain() override
    {
        if (!m_chain)
            m_chain = std::make_unique<MasterChainController>(m_permission);
        return *m_chain;
    }
    ViewRecorder* recorder() override { return nullptr; }
    CaptureController& capture() override
    {
        EXPECT_TRUE(m_capture) << "this test's tool model has no capture controller";
        return *m_capture;
    }
    CaptureController* loadedCapture() override { return m_capture; }
    std::unique_ptr<ProbeController> makeProbe() override
    {
        return std::make_unique<ProbeController>(m_permission);
    }
    std::unique_ptr<PickerCatalog> makePluginCatalog() override { return nullptr; }

    QList<AudioProcessInfo> rail;

private:
    CapturePermission& m_permission;
    CaptureController* m_capture;
    std::unique_ptr<MasterChainController> m_chain;
};

} // namespace olbrix::test
