/*
 * Supplies views under test with a ViewModel that joins real inventories and controllers over a
 * mix test world to a recorder and catalogues the test steers by hand. The constructor activates
 * the inventories and pumps the main thread until they are filled, so a view finds devices and
 * processes at once; their change signals are passed on as the model's own. Controllers are made
 * when first asked for, and lists can be replaced through optional fields. Construction and
 * teardown depend on order: the world comes before what observes it, and the controllers go before
 * the inventories.
 */
#pragma once

#include "app/AppModelLists.h"
#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/permissions/CapturePermission.h"
#include "app/probe/ProbeController.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "app/view/ViewRecorder.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "support/MixWorld.h"
#include "support/RecordingPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace olbrix::test {

// A recorder that does what it is asked at once and remembers the calls.
class FakeRecorder final : public ViewRecorder {
public:
    bool isRecording() const override { return recording; }
    double elapsed() const override { return seconds; }
    QString statusLine() const override { return status; }
    std::optional<QString> lastRecordingFileName() const override { return lastFile; }

    void setSource(const SourceKind& value) override { source = value; }
    void record() override
    {
        ++records;
        recording = true;
        // A new take clears the last file name, so none is reported while recording runs.
        lastFile.reset();
        status = QStringLiteral("Recording \u2192 take.wav");
        // Emitted after the fields are set, so a listener that reads the recorder back sees the
        // new state.
        emit changed();
    }
    void stop() override
    {
        // Nothing checks that a recording runs: a stop without a record is counted too and still
        // yields a file name.
        ++stops;
        recording = false;
        lastFile = QStringLiteral("take.wav");
        // The duration is fixed text and does not follow `seconds`.
        status = QStringLiteral("Done: take.wav \u00B7 1.5 s");
        emit changed();
    }
    void revealLastRecording() override { ++reveals; }

    // The fields are open for a test to set or read. Writing one directly emits no change, so a
    // view that is already shown is not told.
    bool recording = false;
    double seconds = 0;
    QString status = QStringLiteral("Idle");
    std::optional<QString> lastFile;
    std::optional<SourceKind> source;
    int records = 0;
    int stops = 0;
    int reveals = 0;
};

// A catalogue whose scan ends when the test says so; what it finds is the installed effects.
class FakeCatalog final : public PickerCatalog {
public:
    explicit FakeCatalog(std::vector<AudioUnitDescriptor> found)
        : m_found(std::move(found))
    {
    }
    const SharedEffects& catalogue() const override { return m_all; }
    bool isLoading() const override { return m_loading; }
    void load() override
    {
        // A running scan or a filled catalogue makes this a no-op. After a scan that found nothing
        // the catalogue is still empty, so a further call starts another scan.
        if (!m_all->all().empty() || m_loading)
            return;
        ++loads;
        m_loading = true;
        emit changed();
    }
    void finish()
    {
        // Without a scan under way there is nothing to end, so the catalogue stays as it was and
        // no signal goes out.
        if (!m_loading)
            return;
        m_loading = false;
        m_all = EffectCatalogue::make(m_found);
        emit changed();
    }
    // Counts the scans started, not the calls to load.
    int loads = 0;

private:
    std::vector<AudioUnitDescriptor> m_found;
    // Starts as an empty catalogue rather than a null one, since load looks into it before any
    // scan has ended.
    SharedEffects m_all = EffectCatalogue::empty();
    bool m_loading = false;
};

// The views' model over the mix test world: real inventories, mix, capture and bench controllers,
// a fake recorder and catalogues whose scans the test ends. Main thread.
class ViewWorld final : public ViewModel {
public:
    ViewWorld()
    {
        // Connected before activation, so changes reported while the inventories fill already
        // reach the model.
        connect(&deviceInventory, &DeviceInventory::devicesChanged, this, &ViewModel::devicesChanged);
        connect(&deviceInventory, &DeviceInventory::defaultOutputIDChanged, this, &ViewModel::devicesChanged);
        connect(&deviceInventory, &DeviceInventory::defaultSystemOutputIDChanged, this,
            &ViewModel::devicesChanged);
        connect(&processInventory, &ProcessInventory::processesChanged, this, &ViewModel::processesChanged);
        deviceInventory.activate();
        processInventory.activate();
        // The inventories fill only as the main thread is pumped. The wait needs at least four
        // devices and two processes; if they do not come, the expectation records a failure and
        // construction goes on.
        EXPECT_TRUE(dispatch::pumpMainUntil([this] {
            return deviceInventory.devices().size() >= 4 && processInventory.processes().size() >= 2;
        }));
    }
    ~ViewWorld() override
    {
        // The members would be destroyed only after this body has run, by which time the
        // inventories are already invalidated. The explicit resets let the controllers go while
        // the inventories they follow still work.
        m_capture.reset();
        m_chain.reset();
        processInventory.invalidate();
        deviceInventory.invalidate();
    }

    QList<AudioDeviceInfo> devices() override { return deviceInventory.devices(); }
    std::optional<std::uint32_t> defaultOutputID() override { return deviceInventory.defaultOutputID(); }
    QList<AudioProcessInfo> processes() override { return processInventory.processes(); }
    MasterChainController& chain() override
    {
        // Made on first use and tied to both inventories once. Use hasChain to ask whether it
        // exists, since calling this creates it.
        if (!m_chain) {
            m_chain = std::make_unique<MasterChainController>(permission);
            m_chain->followWorld(deviceInventory, processInventory);
        }
        return *m_chain;
    }
    bool hasChain() const { return m_chain != nullptr; }
    ViewRecorder* recorder() override
    {
        // Merely asking for the recorder sets the flag, so a test can tell whether a view reached
        // for it at all.
        captureUsed = true;
        return &fakeRecorder;
    }
    CaptureController& capture() override
    {
        if (!m_capture) {
            m_capture = std::make_unique<CaptureController>(permission);
            // The controller is stored before the signal, so a slot that calls loadedCapture gets
            // it rather than null.
            emit captureCreated();
        }
        return *m_capture;
    }
    CaptureController* loadedCapture() override { return m_capture.get(); }
    std::unique_ptr<ProbeController> makeProbe() override
    {
        return std::make_unique<ProbeController>(permission);
    }
    std::unique_ptr<PickerCatalog> makePluginCatalog() override
    {
        // The installed effects are looked up once per test program, at the first call, even when
        // that call uses `catalogContent` instead.
        static const auto installed = AudioUnitCatalog::installedEffects();
        auto catalog = std::make_unique<FakeCatalog>(catalogContent ? *catalogContent : installed);
        // The caller owns the catalogue. The list keeps only a guarded pointer, which turns null
        // when the catalogue is destroyed, so lastCatalog can return null although the list has
        // entries.
        catalogs.emplace_back(catalog.get());
        return catalog;
    }
    // The newest catalogue, while its sheet lives.
    FakeCatalog* lastCatalog() const { return catalogs.empty() ? nullptr : catalogs.back().data(); }

    QList<AudioProcessInfo> railProcesses() override { return rail ? *rail : processInventory.processes(); }
    QString displayName(const AudioProcessInfo& process) override
    {
        // Takes the last part of the bundle id: "org.demo.player" gives "player". A process
        // without an id, or with nothing but dots in it, is named by its number, such as "pid 42".
        const auto parts = process.bundleID.value_or(QString()).split(u'.', Qt::SkipEmptyParts);
        return parts.isEmpty() ? QStringLiteral("pid ") + QString::number(process.pid) : parts.last();
    }
    QList<AudioDeviceInfo> inputDevices() override { return inputs ? *inputs : visible(true); }
    QList<AudioDeviceInfo> outputDevices() override { return visible(false); }
    QStringList defaultBadges(const AudioDeviceInfo& device) override
    {
        return olbrix::defaultBadges(device, deviceInventory.defaultOutputID(),
            deviceInventory.defaultInputID(), deviceInventory.defaultSystemOutputID());
    }

    const AudioDeviceInfo& device(hal::ObjectID id) const
    {
        // The id must belong to a device in the inventory, as the search result is used without a
        // check for the end.
        return *std::find_if(deviceInventory.devices().begin(), deviceInventory.devices().end(),
            [id](const AudioDeviceInfo& d) { return d.id == id; });
    }
    const AudioProcessInfo& process(hal::ObjectID id) const
    {
        return *std::find_if(processInventory.processes().begin(), processInventory.processes().end(),
            [id](const AudioProcessInfo& p) { return p.id == id; });
    }

    struct FreshPermission {
        // Removes the stored permission setting, so what an earlier test left there does not carry
        // over.
        FreshPermission() { QSettings().remove(CapturePermission::kSettingsKey); }
    };

    // Members are constructed in this order and destroyed in reverse. `freshPermission` has to
    // stand before `permission`, so that the setting is gone when the permission object is built,
    // and the world has to outlive the inventories.
    MixWorld world;
    RecordingPresenter presenter;
    FreshPermission freshPermission;
    CapturePermission permission;
    DeviceInventory deviceInventory;
    ProcessInventory processInventory;
    FakeRecorder fakeRecorder;
    bool captureUsed = false;
    std::optional<std::vector<AudioUnitDescriptor>> catalogContent;
    // The applications offered, when a test names them; else every process.
    std::optional<QList<AudioProcessInfo>> rail;
    // The input devices offered, when a test names them; else the visible inputs.
    std::optional<QList<AudioDeviceInfo>> inputs;
    std::vector<QPointer<FakeCatalog>> catalogs;

private:
    // Leaves out hidden devices. One with both inputs and outputs appears in either list.
    QList<AudioDeviceInfo> visible(bool input) const
    {
        QList<AudioDeviceInfo> result;
        for (const auto& d : deviceInventory.devices())
            if (!d.isHidden && (input ? d.hasInput() : d.hasOutput()))
                result.append(d);
        // Sorted by name alone; devices with equal names may come in either order.
        std::sort(result.begin(), result.end(),
            [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) { return a.name < b.name; });
        return result;
    }

    std::unique_ptr<MasterChainController> m_chain;
    std::unique_ptr<CaptureController> m_capture;
};

// Where screenshots of the views go: the build folder's "artifacts".
// (the folder above the test program that holds CMakeCache.txt).
inline QString artifactPath(const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    // Climbs until the marker file is found or there is no folder above. From build/tests/ui this
    // ends in build, provided the marker lies there and not lower down.
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) { }
    if (!dir.exists(QStringLiteral("CMakeCache.txt")))
        dir.setPath(QCoreApplication::applicationDirPath());
    // Does nothing if the folder exists. Only this level is made, so a name with a subfolder in it
    // needs that subfolder to exist.
    dir.mkpath(QStringLiteral("artifacts"));
    return dir.filePath(QStringLiteral("artifacts/") + name);
}

} // namespace olbrix::test
