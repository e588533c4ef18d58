#pragma once

#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/permissions/CapturePermission.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "support/MixWorld.h"
#include "support/RecordingPresenter.h"
#include "ui/canvas/TivaneCanvasModel.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/list/ListWorld.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// The canvas's model over the mix test world: real inventories, mix and capture controllers,
// catalogues whose scans the test ends. Main thread.
class CanvasWorld final : public TivaneCanvasModel {
public:
    CanvasWorld()
    {
        devices.activate();
        processes.activate();
        dispatch::pumpMainUntil(
            [this] { return devices.devices().size() >= 4 && processes.processes().size() >= 2; });
    }
    ~CanvasWorld() override
    {
        if (m_capture && m_capture->isRecording())
            m_capture->stop();
        m_capture.reset();
        m_chain.reset();
        processes.invalidate();
        devices.invalidate();
    }

    DeviceInventory& deviceInventory() override { return devices; }
    ProcessInventory& processInventory() override { return processes; }
    MasterChainController& chain() override
    {
        if (!m_chain)
            m_chain = std::make_unique<MasterChainController>(permission);
        return *m_chain;
    }
    CaptureController& capture() override
    {
        if (!m_capture) {
            m_capture = std::make_unique<CaptureController>(permission);
            emit captureCreated();
        }
        return *m_capture;
    }
    CaptureController* loadedCapture() override { return m_capture.get(); }
    std::unique_ptr<PickerCatalog> makePluginCatalog() override
    {
        static const auto installed = AudioUnitCatalog::installedEffects();
        auto catalog = std::make_unique<FakeCatalog>(installed);
        catalogs.emplace_back(catalog.get());
        return catalog;
    }
    FakeCatalog* lastCatalog() const { return catalogs.empty() ? nullptr : catalogs.back().data(); }
    QList<AudioProcessInfo> railProcesses() override { return rail ? *rail : processes.processes(); }
    QString displayName(const AudioProcessInfo& process) override
    {
        const auto parts = process.bundleID.value_or(QString()).split(u'.', Qt::SkipEmptyParts);
        return parts.isEmpty() ? QStringLiteral("pid ") + QString::number(process.pid) : parts.last();
    }

    const AudioDeviceInfo& device(hal::ObjectID id) const
    {
        return *std::find_if(devices.devices().begin(), devices.devices().end(),
            [id](const AudioDeviceInfo& d) { return d.id == id; });
    }
    QString appSourceID() const { return QStringLiteral("app.") + QString::number(world.appA); }
    static QString usbUID() { return QString::fromStdString(MixWorld::usbUID); }
    static QString speakersUID() { return QString::fromStdString(MixWorld::speakersUID); }

    struct FreshPermission {
        FreshPermission() { QSettings().remove(CapturePermission::kSettingsKey); }
    };

    MixWorld world;
    RecordingPresenter presenter;
    FreshPermission freshPermission;
    CapturePermission permission;
    DeviceInventory devices;
    ProcessInventory processes;
    std::optional<QList<AudioProcessInfo>> rail;
    std::vector<QPointer<FakeCatalog>> catalogs;

private:
    std::unique_ptr<MasterChainController> m_chain;
    std::unique_ptr<CaptureController> m_capture;
};

// A canvas over the canvas test world, shown offscreen at the main window's default size and
// active, so its keys reach it. Main thread.
class CanvasFixture : public ::testing::Test {
protected:
    ~CanvasFixture() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TivaneCanvasView& show(ChannelSelection selection = {}, QSize size = QSize(1280, 800))
    {
        view = std::make_unique<TivaneCanvasView>(model, selection);
        view->resize(size);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        settle();
        return *view;
    }

    // Lets the coalesced render, queued calls and deferred deletions run.
    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (view)
            view->renderNow();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }

    // Runs the world for `seconds` in virtual time, letting the main thread keep up.
    void run(double seconds)
    {
        model.world.advance(seconds);
        settle();
    }

    double heard(hal::ObjectID device) { return model.world.toneAt(device, MixWorld::kFrequencyA); }

    CanvasWorld model;
    std::unique_ptr<TivaneCanvasView> view;
};

} // namespace olbrix::test
